#pragma once
// The templates of the game's screens ("Prefabs/..."): the header bar, the hub, the in-story
// menu, the title, the story screen with its buttons and the splash logo, each built with its
// component's fields wired as scene data would wire them, and the panels and items they show: the
// calendar and the part-time job offers of a story choice. The views these screens open (title,
// story screen, settings, lists) are the scene's to wire.
#include <array>
#include <string>
#include <string_view>

namespace engine {
class Resources;
}
namespace story {
struct StoryViews;
}
namespace ADV {
class MenuPanel;
class QuillUguiMainGame;
class QuillUguiTitle;
}  // namespace ADV

struct ScreenTemplatePaths {
  static constexpr std::string_view Header = "Prefabs/Header";
  static constexpr std::string_view MenuPanel = "Prefabs/MenuPanel";
  static constexpr std::string_view StartSelectPanel = "Prefabs/StartSelectPanel";
  static constexpr std::string_view Title = "Prefabs/Title";
  static constexpr std::string_view MainGame = "Prefabs/MainGame";
  static constexpr std::string_view Logo = "Prefabs/EmberLogo";
  // A job offer for a story choice ("Choice" Arg3), one per stamina cost: "Prefabs/ByteSelectionItem2".
  static constexpr std::string_view ByteSelectionItemPrefix = "Prefabs/ByteSelectionItem";
  static constexpr std::array<int, 3> ByteSelectionStamina = {1, 2, 3};
  static std::string ByteSelectionItem(int stamina) {
    return std::string(ByteSelectionItemPrefix) + std::to_string(stamina);
  }
};

// The calendar's pages (images under the content folder).
struct CalendarPages {
  static constexpr std::string_view July = "Otome_2/Texture/Calendar/Calendar07";
  static constexpr std::string_view August = "Otome_2/Texture/Calendar/Calendar08";
};

// How long the logo animation plays.
inline constexpr double kLogoSeconds = 1.5;

void RegisterScreenTemplates(engine::Resources& resources);

// Wires the engine's own views into the screens that open them, and the story screen into the
// views that load or replay through it. Any of the screens may be null.
void WireStoryViews(const story::StoryViews& views, ADV::QuillUguiTitle* title, ADV::QuillUguiMainGame* mainGame,
                    ADV::MenuPanel* menu);
