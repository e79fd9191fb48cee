#pragma once
// The game's first scene, as the player meets it: every object and component of it is made in
// one place, so a new screen is added here and nowhere else.
#include <string_view>

namespace engine {
class Engine;
class Resources;
class Scene;
}  // namespace engine

namespace app {

inline constexpr std::string_view kGameSceneName = "Main";

// The templates the scene and its screens load.
void RegisterGameSceneTemplates(engine::Resources& resources);
// Builds the scene's objects into an empty scene.
void BuildGameScene(engine::Scene& scene, engine::Resources& resources);
// Registers the templates and the scene under kGameSceneName.
void RegisterGameScene(engine::Engine& engine, engine::Resources& resources);

}  // namespace app
