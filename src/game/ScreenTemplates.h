#pragma once
// The templates of the game's screens ("Prefabs/..."): the header bar, the hub, the in-story
// menu, the title, the story screen with its buttons and the splash logo, each built with its component's fields wired as scene data would wire them. The views
// these screens open (title, story screen, settings, lists) are the scene's to wire.
#include <string_view>

namespace engine {
class Resources;
}

struct ScreenTemplatePaths {
  static constexpr std::string_view Header = "Prefabs/Header";
  static constexpr std::string_view MenuPanel = "Prefabs/MenuPanel";
  static constexpr std::string_view StartSelectPanel = "Prefabs/StartSelectPanel";
  static constexpr std::string_view Title = "Prefabs/Title";
  static constexpr std::string_view MainGame = "Prefabs/MainGame";
  static constexpr std::string_view Logo = "Prefabs/EmberLogo";
};

// How long the logo animation plays.
inline constexpr double kLogoSeconds = 1.5;

void RegisterScreenTemplates(engine::Resources& resources);
