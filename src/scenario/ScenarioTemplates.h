#pragma once
// The templates the scenario commands load ("Prefabs/..."): one-shot animations, background
// animations, the selection panel (with the display of the open choice's options), the loading screen with its tip box and the result panel
// (with the screens' templates, the header bar among them); and the layer that carries them in a story scene, wired to a CustomCommandManager.
#include <string_view>

namespace engine {
class Resources;
class SceneObject;
}  // namespace engine

namespace ADV {

class CustomCommandManager;

struct ScenarioTemplatePaths {
  static constexpr std::string_view SelectionPanel = "Prefabs/SelectionPanel";
  static constexpr std::string_view LoadingPanel = "Prefabs/LoadingPanel";
  static constexpr std::string_view ResultLoading = "Prefabs/ResultLoading";
};

void RegisterScenarioTemplates(engine::Resources& resources);

// Builds under `uiRoot` the header bar (a "Header" child already there is taken instead), the
// selection panel, the loading and result panels (hidden until their commands show them) and the
// two animation parents, and a CustomCommandManager with its fields wired to them.
// The templates must be registered; a missing one is logged and leaves its field empty.
CustomCommandManager& BuildCommandLayer(engine::SceneObject& uiRoot, engine::Resources& resources);

}  // namespace ADV
