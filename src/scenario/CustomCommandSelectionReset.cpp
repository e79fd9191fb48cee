/*
 * Closes the choices display, and does nothing when the engine has none.
 */
#include "scenario/CustomCommandSelectionReset.h"

#include "story/AdvEngine.h"

namespace ADV {

void CustomCommandSelectionReset::DoCommand(story::AdvEngine& engine) {
  if (engine.HasSelectionDisplay()) engine.CloseSelections();
}

}  // namespace ADV
