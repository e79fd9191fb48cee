#pragma once
// The engine's graphics layers: one object per layer under a root, built from the layer
// settings, in order. The character layer group holds the characters on show.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace story {

class GraphicManager {
 public:
  static constexpr std::string_view kCharacterLayer = "Character";

  // Layers are made under the root at once with the default settings.
  explicit GraphicManager(engine::SceneObject& root);

  // Layer names in drawing order; used at the next RebuildLayers. Empty and repeated names
  // are dropped with a warning.
  void SetLayerSettings(std::vector<std::string> layerNames);
  const std::vector<std::string>& LayerSettings() const { return settings_; }
  static std::vector<std::string> DefaultLayerSettings();

  // Drops every layer with what it shows and builds the layers of the settings anew.
  void RebuildLayers();
  engine::SceneObject* Layer(std::string_view name) const;
  std::vector<engine::SceneObject*> Layers() const;

  // The character layer group: objects put under it are the characters shown.
  engine::SceneObject* CharacterLayer() const { return Layer(kCharacterLayer); }
  void ClearCharacterLayer();

 private:
  engine::Handle<engine::SceneObject> root_;
  std::vector<std::string> settings_;
  std::vector<engine::Handle<engine::SceneObject>> layers_;
};

}  // namespace story
