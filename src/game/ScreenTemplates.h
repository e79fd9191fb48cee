#pragma once
// The templates of the game's screens ("Prefabs/..."): the header bar, the hub and the in-story
// menu, each built with its component's fields wired as scene data would wire them.
#include <string_view>

namespace engine {
class Resources;
}

struct ScreenTemplatePaths {
  static constexpr std::string_view Header = "Prefabs/Header";
};

void RegisterScreenTemplates(engine::Resources& resources);
