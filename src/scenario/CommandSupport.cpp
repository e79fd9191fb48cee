/*
 * Helpers that let a scenario command hold its row and let go of it later, plus checks made on the
 * rows as a story loads. The release helpers hang work on the game engine's frame phases and raise
 * the story's custom trigger from there, tied to the row's run. The checks report against the
 * cell's column and pass over whatever they cannot judge, such as a missing controller or an
 * unknown parameter.
 */
#include "scenario/CommandSupport.h"

#include <utility>

#include <fmt/format.h>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NearestName.h"
#include "engine/Resources.h"
#include "story/AdvEngine.h"
#include "story/Command.h"
#include "story/Scenario.h"
#include "story/Variables.h"

namespace ADV::detail {

std::vector<std::string> WaitCustomSteps() { return {std::string(story::kWaitCustomStepId)}; }

engine::Engine* GameEngine(std::string_view tag) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) engine::Log::Error(tag, "no game engine is running");
  return engine;
}

void RaiseAtEndOfFrame(story::AdvEngine& engine, const engine::OwnerScope& run, std::string_view tag) {
  engine::Engine* game = GameEngine(tag);
  if (!game) return;
  game->AtEndOfFrame(run, [target = &engine] { target->RaiseCustomTrigger(); });
}

void RaiseWhenAnimationEnds(story::AdvEngine& engine, engine::OwnerScope& run,
                            engine::Handle<engine::Animator> animator, std::string_view tag,
                            std::function<void()> then) {
  engine::Engine* game = GameEngine(tag);
  if (!game) return;
  // If the row runs in frame 120, the end of frame 120 is skipped and the animator is first
  // examined at the end of frame 121.
  const int64_t startFrame = game->Time().frameCount;
  // Guarded by the run in both cases below, so a watch that outlives the row can still call `then`
  // without releasing a later row.
  auto raise = run.Guard([target = &engine] { target->RaiseCustomTrigger(); });
  // With something to tidy up the watch is the engine's and outlives the run; otherwise it
  // ends with the run. It takes itself out once the animation has ended.
  engine::OwnerScope& owner = then ? game->Scope() : run;
  // Shared because the callback must cancel a handle that is assigned only after the callback has
  // been built.
  auto watch = std::make_shared<engine::WorkHandle>();
  *watch = game->EveryFrame(
      owner, engine::FramePhase::EndOfFrame,
      [watch, game, startFrame, raise, animator = std::move(animator), then = std::move(then)]() mutable {
        // Watching starts with the frame after the run.
        if (game->Time().frameCount <= startFrame) return;
        engine::Animator* a = animator.Get();
        // The comparison includes the end itself: 1.0 keeps waiting, 1.02 finishes.
        if (a && a->GetCurrentNormalizedTime() <= 1.0) return;
        // Cancelled ahead of `then` and the raise, so a later frame does not run them again.
        std::exchange(*watch, engine::WorkHandle()).Cancel();
        if (then) then();
        raise();
      });
}

engine::Animator* FindAnimator(engine::SceneObject* object) {
  if (!object) return nullptr;
  if (auto* a = object->GetComponent<engine::Animator>()) return a;
  return object->GetComponentInChildren<engine::Animator>(engine::Inactive::Include);
}

void CheckTemplateName(const story::ScenarioRow& row, std::string_view cell, std::string_view what,
                       engine::Severity severity) {
  story::CheckTemplateName(row, cell, what, "Prefabs/", severity);
}

void CheckAnimatorTrigger(const story::ScenarioRow& row, std::string_view cell, std::string_view defaultTrigger,
                          const engine::Animator* animator, std::string_view what) {
  const engine::AnimatorController* controller = animator ? animator->Controller().get() : nullptr;
  if (!controller) return;  // told when the row runs
  const std::string trigger = row.ReadString(cell, defaultTrigger);
  const auto* parameter = controller->FindParameter(trigger);
  // A parameter of the right name but another type, such as a bool, is reported like a missing
  // one.
  if (parameter && parameter->type == engine::AnimatorParameterType::Trigger) return;
  std::vector<std::string> triggers;
  for (const auto& [name, p] : controller->Parameters())
    if (p.type == engine::AnimatorParameterType::Trigger) triggers.push_back(name);
  // Only triggers are offered as suggestions, so the hint never names a parameter this check would
  // reject.
  const auto nearest = engine::NearestName(trigger, triggers);
  row.ReportError(fmt::format("the {} has no trigger '{}'{}", what, trigger,
                              nearest ? " (did you mean " + *nearest + "?)" : std::string()),
                  row.CellColumn(cell));
}

void CheckDateTimeParameter(const story::ScenarioRow& row, std::string_view cell, const story::IVariables* variables) {
  const std::string name = row.ReadString(cell);
  const auto value = variables && !name.empty() ? variables->TryGet(name) : std::nullopt;
  // Missing variables, an empty cell and an unknown name all arrive here as an empty value and
  // pass.
  if (!value || value->IsString()) return;  // a name the sheet lacks is kept on the device
  row.ReportError(fmt::format("'{}' is a parameter of type {}; the date-time text kept here needs one of type string", name,
                              story::ValueTypeName(value->Type())),
                  row.CellColumn(cell));
}

std::string WithoutCloneSuffix(std::string name) {
  constexpr std::string_view kClone = "(Clone)";
  // Strips one suffix at the very end: "Rose(Clone)" becomes "Rose", "Rose(Clone)(Clone)" keeps
  // one, and "(Clone)Rose" is unchanged.
  if (name.ends_with(kClone)) name.erase(name.size() - kClone.size());
  return name;
}

}  // namespace ADV::detail
