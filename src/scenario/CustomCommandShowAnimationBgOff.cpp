#include "scenario/CustomCommandShowAnimationBgOff.h"

#include "engine/Log.h"
#include "scenario/CommandSupport.h"
#include "story/Scenario.h"

namespace ADV {

CustomCommandShowAnimationBgOff::CustomCommandShowAnimationBgOff(const story::ScenarioRow& row,
                                                                 engine::Handle<engine::SceneObject> backgroundParent)
    : CommandBase(row), _transform(std::move(backgroundParent)), _animationBgPrefabName(row.ReadString("Arg1")) {
  // A name no template has is never running, so stopping it does nothing.
  detail::CheckTemplateName(row, "Arg1", "background animation", engine::Severity::Warning);
}

void CustomCommandShowAnimationBgOff::DoCommand(story::AdvEngine&) {
  engine::SceneObject* parent = _transform.Get();
  if (!parent) {
    engine::Log::Warning("CustomCommandShowAnimationBgOff", Row().Where() + ": no background parent in the scene");
    return;
  }
  engine::SceneObject* running = parent->Find(_animationBgPrefabName);
  // An empty name (or only slashes) addresses the parent itself, which is not a background.
  if (running && running != parent) running->Destroy();
}

}  // namespace ADV
