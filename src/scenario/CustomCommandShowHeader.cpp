/*
 * Switches the scene's header object on or off as the row asks, without holding the scenario.
 */
#include "scenario/CustomCommandShowHeader.h"

#include "engine/Log.h"
#include "story/Scenario.h"

namespace ADV {

CustomCommandShowHeader::CustomCommandShowHeader(const story::ScenarioRow& row,
                                                 engine::Handle<engine::SceneObject> header)
    : CommandBase(row), _header(std::move(header)) {}

void CustomCommandShowHeader::DoCommand(story::AdvEngine&) {
  // Stored before the header is looked up, so IsShown() tells what the row asked for even when the
  // object is gone.
  _isShown = Row().ReadBool("Arg1", true);
  if (engine::SceneObject* header = _header.Get()) {
    header->SetActive(_isShown);
  } else {
    engine::Log::Warning("CustomCommandShowHeader", Row().Where() + ": no header object in the scene");
  }
}

}  // namespace ADV
