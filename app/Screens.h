#pragma once
// The game's screens as the front ends and the runner see them.
#include <string>
#include <vector>

namespace engine {
class Button;
class Component;
class Engine;
}  // namespace engine
namespace story {
class View;
}

namespace app {

// The class name of the screen view on top (the newest of the open ones), or "none".
std::string OpenViewName();
story::View* OpenView();
// For a start straight at a row: every screen closes and the story screen opens without starting
// the story itself, so its buttons and menu are there when the caller starts the scenario.
void OpenStoryScreenForDirectStart();

// A button of a screen as the player sees it, in the order the screen lays them out.
struct ScreenButton {
  engine::Button* button = nullptr;
  std::string field;    // the screen's field holding it, for a script line; empty when none does
  std::string caption;  // every text shown on it
  bool locked = false;  // its lock art shows
  bool available = true;
};
std::vector<ScreenButton> ScreenButtons(story::View& view);
// The header bar as one line: coins, stamina icons, timer, day and weekday; empty while the bar
// is hidden or absent.
std::string HeaderLine();
// The field of the component's type that holds the control's object or a component on it ("" when
// none does).
std::string FieldHolding(engine::Component& owner, const engine::Component& control);
// The newest open dialog, or null.
engine::Component* NewestDialog(engine::Engine& engine);
// The button a field of the component holds, when it is on screen.
engine::Button* HeldButton(engine::Component& owner, const char* field);

}  // namespace app
