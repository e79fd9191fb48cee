#pragma once
// The story page as the player reads it: the text box at the bottom of the screen with the
// speaker's name plate on its top edge (the choices stand in the selection panel above it). The
// page's message window is the default one ("MessageWindow").
#include <string_view>

namespace engine {
class Resources;
class SceneObject;
}  // namespace engine

namespace story {

inline constexpr std::string_view kStoryPagePath = "Prefabs/StoryPage";

void RegisterStoryPageTemplate(engine::Resources& resources);

// The page under the parent, named "StoryPage"; nullptr (logged) when the template is missing.
engine::SceneObject* BuildStoryPage(engine::SceneObject& parent, engine::Resources& resources);

}  // namespace story
