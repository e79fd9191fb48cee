#include "app/GameTemplates.h"

#include "scenario/ScenarioTemplates.h"

namespace app {

// The templates live next to the commands that load them, so the tests build the same ones.
void RegisterGameTemplates(engine::Resources& resources) { ADV::RegisterScenarioTemplates(resources); }

}  // namespace app
