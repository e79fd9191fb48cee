/*
 * Plays an animation on the result panel and keeps the story waiting for its end. The animator is
 * found and the trigger name checked when the row is built; DoCommand then activates the panel,
 * sets the trigger and leaves the release to a helper.
 */
#include "scenario/CustomCommandShowResultLoading.h"

#include "engine/Animator.h"
#include "engine/Log.h"
#include "scenario/CommandSupport.h"
#include "story/Scenario.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandShowResultLoading";
}

// _animator is declared ahead of _resultPanel, so FindAnimator reads the parameter before it is
// moved from; swapping the two members would break that.
CustomCommandShowResultLoading::CustomCommandShowResultLoading(const story::ScenarioRow& row,
                                                               engine::Handle<engine::SceneObject> resultPanel)
    : CommandBase(row),
      _animator(detail::FindAnimator(resultPanel.Get())),
      _resultPanel(std::move(resultPanel)),
      _trigger(row.ReadString("Arg1", "Show")) {
  detail::CheckAnimatorTrigger(row, "Arg1", "Show", _animator.Get(), "result panel's animator");
}

std::vector<std::string> CustomCommandShowResultLoading::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

void CustomCommandShowResultLoading::DoCommand(story::AdvEngine& engine) {
  engine::SceneObject* panel = _resultPanel.Get();
  if (!panel) {
    // Holding on for a panel that is not there would stop the story for good.
    engine::Log::Error(kTag, Row().Where() + ": no result panel in the scene; going on");
    detail::RaiseAtEndOfFrame(engine, RunScope(), kTag);
    return;
  }
  panel->SetActive(true);
  if (engine::Animator* animator = _animator.Get()) {
    animator->SetTrigger(_trigger);
  } else {
    engine::Log::Warning(kTag, Row().Where() + ": the result panel has no animator");
  }
  // Takes the handle, not the pointer, as the wait outlasts this call and the animator may go
  // meanwhile.
  detail::RaiseWhenAnimationEnds(engine, RunScope(), _animator, kTag);
}

}  // namespace ADV
