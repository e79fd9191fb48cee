#pragma once
// What the game's scenario commands share: the "WaitCustom" step, the life token that keeps a
// pending callback from reaching a command (or its scenario engine) that has gone, and the
// end-of-frame releases.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {
class Engine;
class Animator;
class SceneObject;
}  // namespace engine

namespace story {
class AdvEngine;
}  // namespace story

namespace ADV::detail {

// The extra steps of a command that holds the scenario.
std::vector<std::string> WaitCustomSteps();

// Owned by a command; callbacks hold a weak copy and do nothing once the command is gone.
// The player destroys its commands before the engine parts they use, so a live token also
// means a live scenario engine.
class CommandLife {
 public:
  std::weak_ptr<const bool> Watch() const { return token_; }

 private:
  std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

// The game engine the scenario runs in; logs under the tag when there is none.
engine::Engine* GameEngine(std::string_view tag);

// Raises the custom trigger at the end of this frame, after the engine has lowered it, so the
// scenario goes on in the next frame.
void RaiseAtEndOfFrame(story::AdvEngine& engine, std::weak_ptr<const bool> life, std::string_view tag);

// At the end of the first frame after this one in which the animator's current state has
// played past its end (normalized time above 1): runs `then` and raises the custom trigger.
// An animator that has gone counts as finished.
void RaiseWhenAnimationEnds(story::AdvEngine& engine, std::weak_ptr<const bool> life,
                            engine::Handle<engine::Animator> animator, std::string_view tag,
                            std::function<void()> then = nullptr);

// An object's own animator, else the first one below it (inactive ones included).
engine::Animator* FindAnimator(engine::SceneObject* object);

// "Name(Clone)" -> "Name".
std::string WithoutCloneSuffix(std::string name);

}  // namespace ADV::detail
