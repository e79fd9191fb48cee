#pragma once
// The templates of the game's screens ("Prefabs/..."): the header bar, the hub and the in-story
// menu, each built with its component's fields wired as scene data would wire them. The views
// these screens open (title, story screen, settings, lists) are the scene's to wire.
#include <string_view>

namespace engine {
class Resources;
}

struct ScreenTemplatePaths {
  static constexpr std::string_view Header = "Prefabs/Header";
  static constexpr std::string_view MenuPanel = "Prefabs/MenuPanel";
  static constexpr std::string_view StartSelectPanel = "Prefabs/StartSelectPanel";
};

void RegisterScreenTemplates(engine::Resources& resources);
