#pragma once
// The game's own templates: those the scenario commands load and the catalogues' screens
// ("Prefabs/...").
namespace engine {
class Resources;
}

namespace app {

void RegisterGameTemplates(engine::Resources& resources);

}  // namespace app
