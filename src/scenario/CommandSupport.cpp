#include "scenario/CommandSupport.h"

#include <fmt/format.h>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "story/AdvEngine.h"
#include "story/Command.h"

namespace ADV::detail {

std::vector<std::string> WaitCustomSteps() { return {std::string(story::kWaitCustomStepId)}; }

engine::Engine* GameEngine(std::string_view tag) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) engine::Log::Error(fmt::format("[{}]no game engine is running", tag));
  return engine;
}

void RaiseAtEndOfFrame(story::AdvEngine& engine, std::weak_ptr<const bool> life, std::string_view tag) {
  engine::Engine* game = GameEngine(tag);
  if (!game) return;
  story::AdvEngine* target = &engine;
  game->AtEndOfFrame([target, life = std::move(life)] {
    if (!life.expired()) target->RaiseCustomTrigger();
  });
}

void RaiseWhenAnimationEnds(story::AdvEngine& engine, std::weak_ptr<const bool> life,
                            engine::Handle<engine::Animator> animator, std::string_view tag,
                            std::function<void()> then) {
  engine::Engine* game = GameEngine(tag);
  if (!game) return;
  struct Watch {
    engine::Subscription frames;
    int64_t startFrame = 0;
    bool done = false;
  };
  auto watch = std::make_shared<Watch>();
  watch->startFrame = game->Time().frameCount;
  story::AdvEngine* target = &engine;
  // The callback keeps the watch alive; the watch ends the callback when it is done.
  watch->frames = game->EveryFrame(
      engine::FramePhase::EndOfFrame,
      [watch, target, game, life = std::move(life), animator = std::move(animator), then = std::move(then)] {
        if (watch->done) return;
        if (life.expired()) {
          watch->done = true;
          watch->frames.Dispose();
          return;
        }
        // Watching starts with the frame after the run.
        if (game->Time().frameCount <= watch->startFrame) return;
        engine::Animator* a = animator.Get();
        if (a && a->GetCurrentNormalizedTime() <= 1.0) return;
        watch->done = true;
        if (then) then();
        target->RaiseCustomTrigger();
        watch->frames.Dispose();
      });
}

engine::Animator* FindAnimator(engine::SceneObject* object) {
  if (!object) return nullptr;
  if (auto* a = object->GetComponent<engine::Animator>()) return a;
  return object->GetComponentInChildren<engine::Animator>(engine::Inactive::Include);
}

std::string WithoutCloneSuffix(std::string name) {
  constexpr std::string_view kClone = "(Clone)";
  if (name.ends_with(kClone)) name.erase(name.size() - kClone.size());
  return name;
}

}  // namespace ADV::detail
