#pragma once
// The templates of the two catalogues ("Prefabs/CostumeMenuPanel" and the rest), built with their
// components' fields wired as scene data would, and the screens of a scene made from them.
#include <string_view>

namespace engine {
class Engine;
class Resources;
class SceneObject;
}  // namespace engine

namespace Scripts::UI {

class CostumeMenuPanel;
class CostumePanel;
class DatabaseMenuPanel;
class DatabasePanel;

struct CatalogueTemplatePaths {
  static constexpr std::string_view CostumeMenuPanel = "Prefabs/CostumeMenuPanel";
  static constexpr std::string_view CostumeItemTab = "Prefabs/CostumeItemTab";
  static constexpr std::string_view CostumeItem = "Prefabs/CostumeItem";
  static constexpr std::string_view CostumePanel = "Prefabs/CostumePanel";
  static constexpr std::string_view DatabaseMenuPanel = "Prefabs/DatabaseMenuPanel";
  static constexpr std::string_view DatabaseItem = "Prefabs/DatabaseItem";
  static constexpr std::string_view DatabasePanel = "Prefabs/DatabasePanel";
};

// Where the lists place their entries, in design pixels.
struct CatalogueLayout {
  static constexpr float kItemHeight = 90.0f;
  static constexpr float kItemStep = 100.0f;
  static constexpr float kTabHeaderHeight = 56.0f;
  static constexpr float kTabSpacing = 12.0f;
  static constexpr float kSideInset = 20.0f;
};

void RegisterCatalogueTemplates(engine::Resources& resources);

// The four screens of a scene, closed.
struct CatalogueScreens {
  CostumeMenuPanel* costumeList = nullptr;
  CostumePanel* costumeDetail = nullptr;
  DatabaseMenuPanel* databaseList = nullptr;
  DatabasePanel* databaseDetail = nullptr;
};

// Registers the templates when missing and builds the screens under the parent, each detail
// screen wired to its list and back. Null members (logged) for a screen that could not be built.
CatalogueScreens BuildCatalogueScreens(engine::SceneObject& parent, engine::Resources& resources);

// The hub and the in-story menus of the engine's scenes open these lists, and the lists' back
// buttons open the hub. Run once the hub and the menus exist.
void WireCatalogueScreens(engine::Engine& engine, const CatalogueScreens& screens);

}  // namespace Scripts::UI
