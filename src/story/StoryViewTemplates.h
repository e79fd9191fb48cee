#pragma once
// The templates of the engine's own views ("Prefabs/..."): save/load, settings, gallery and
// loading-wait, each built with its view's fields wired as scene data would wire them. The story
// screen they load into or replay through is the scene's to wire ("mainGame").
#include <string_view>

namespace engine {
class Resources;
class SceneObject;
}  // namespace engine

namespace story {

class ConfigView;
class GalleryView;
class LoadWaitView;
class SaveLoadView;

struct StoryViewPaths {
  static constexpr std::string_view SaveLoad = "Prefabs/SaveLoadView";
  static constexpr std::string_view Config = "Prefabs/ConfigView";
  static constexpr std::string_view Gallery = "Prefabs/GalleryView";
  static constexpr std::string_view LoadWait = "Prefabs/LoadWaitView";
};

void RegisterStoryViewTemplates(engine::Resources& resources);

// The four views made from their templates under the parent, closed; null where a template
// could not be built (logged).
struct StoryViews {
  SaveLoadView* saveLoad = nullptr;
  ConfigView* config = nullptr;
  GalleryView* gallery = nullptr;
  LoadWaitView* loadWait = nullptr;
};
StoryViews BuildStoryViews(engine::SceneObject& parent, engine::Resources& resources);

}  // namespace story
