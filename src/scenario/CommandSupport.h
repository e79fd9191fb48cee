#pragma once
// What the game's scenario commands share: the "WaitCustom" step and the releases that end a
// command's hold. A release belongs to the run of the command's row (CommandBase::RunScope), so
// it never reaches a row the scenario has moved to since.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"
#include "engine/Object.h"
#include "story/EngineCommands.h"

namespace engine {
class Engine;
class Resources;
class Animator;
class SceneObject;
}  // namespace engine

namespace story {
class AdvEngine;
class IVariables;
class ScenarioRow;
}  // namespace story

namespace ADV::detail {

// The extra steps of a command that holds the scenario.
std::vector<std::string> WaitCustomSteps();

// The game engine the scenario runs in; logs under the tag when there is none.
engine::Engine* GameEngine(std::string_view tag);

// Raises the custom trigger at the end of this frame, after the engine has lowered it, so the
// scenario goes on in the next frame.
void RaiseAtEndOfFrame(story::AdvEngine& engine, const engine::OwnerScope& run, std::string_view tag);

// At the end of the first frame after this one in which the animator's current state has
// played past its end (normalized time above 1): runs `then` and raises the custom trigger.
// An animator that has gone counts as finished. `then` tidies up what the row made, so it runs
// even when the row was left meanwhile; the raise does not.
void RaiseWhenAnimationEnds(story::AdvEngine& engine, engine::OwnerScope& run,
                            engine::Handle<engine::Animator> animator, std::string_view tag,
                            std::function<void()> then = nullptr);

// An object's own animator, else the first one below it (inactive ones included).
engine::Animator* FindAnimator(engine::SceneObject* object);

using story::LoadTimeResources;

// Reports, when the story loads, a name in the cell that no template answers under "Prefabs/",
// where the row looks it up when it runs (an animation or background that could never show).
// An empty cell is not checked.
void CheckTemplateName(const story::ScenarioRow& row, std::string_view cell, std::string_view what,
                       engine::Severity severity = engine::Severity::Error);

// Reports, when the story loads, a trigger in the cell (or the default for an empty one) that the
// animator's controller does not have: setting it would play nothing.
void CheckAnimatorTrigger(const story::ScenarioRow& row, std::string_view cell, std::string_view defaultTrigger,
                          const engine::Animator* animator, std::string_view what);

// Reports, when the story loads, a parameter named in the cell for a date-time text that the sheet
// gives another type: the stamp could never be stored or read there.
void CheckDateTimeParameter(const story::ScenarioRow& row, std::string_view cell, const story::IVariables* variables);

// "Name(Clone)" -> "Name".
std::string WithoutCloneSuffix(std::string name);

}  // namespace ADV::detail
