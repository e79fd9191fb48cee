#include "app/GameTemplates.h"

#include "characters/CatalogueTemplates.h"
#include "characters/CharacterTemplates.h"
#include "scenario/ScenarioTemplates.h"

namespace app {

// The templates live next to the commands and screens that load them, so the tests build the
// same ones.
void RegisterGameTemplates(engine::Resources& resources) {
  ADV::RegisterScenarioTemplates(resources);
  Scripts::UI::RegisterCatalogueTemplates(resources);
  ADV::RegisterCharacterTemplates(resources);
}

}  // namespace app
