/*
 * Sets a trigger on the selection panel's animator and does not wait for the animation. The
 * animator is looked up once, when the row is built; the trigger name is read again at each run.
 */
#include "scenario/CustomCommandShowSelection.h"

#include "engine/Animator.h"
#include "engine/Log.h"
#include "scenario/CommandSupport.h"
#include "story/Scenario.h"

namespace ADV {

// _selection is declared before _animator, so it is already filled when FindAnimator reads it.
CustomCommandShowSelection::CustomCommandShowSelection(const story::ScenarioRow& row,
                                                       engine::Handle<engine::SceneObject> selection)
    : CommandBase(row), _selection(std::move(selection)), _animator(detail::FindAnimator(_selection.Get())) {
  detail::CheckAnimatorTrigger(row, "Arg1", "Open", _animator.Get(), "selection frame's animator");
}

void CustomCommandShowSelection::DoCommand(story::AdvEngine&) {
  _trigger = Row().ReadString("Arg1", "Open");
  if (engine::Animator* animator = _animator.Get()) {
    animator->SetTrigger(_trigger);
  } else {
    engine::Log::Warning("CustomCommandShowSelection", Row().Where() + ": the selection panel has no animator");
  }
}

}  // namespace ADV
