#pragma once
// The game's screens as the front ends and the runner see them.
#include <string>

namespace app {

// The class name of the screen view on top (the newest of the open ones), or "none".
std::string OpenViewName();
// For a start straight at a row: every screen closes and the story screen opens without starting
// the story itself, so its buttons and menu are there when the caller starts the scenario.
void OpenStoryScreenForDirectStart();

}  // namespace app
