/*
 * Keeps an ordered list of layer names and, apart from it, handles to the objects made from them
 * under the root. New names leave the existing objects alone until RebuildLayers replaces them.
 * Lookups go through the handles and pass over those that give no object.
 */
#include "story/GraphicManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/Log.h"

namespace story {

std::vector<std::string> GraphicManager::DefaultLayerSettings() {
  return {"Bg", std::string(kCharacterLayer), "Sprite", "Event"};
}

GraphicManager::GraphicManager(engine::SceneObject& root) : root_(&root), settings_(DefaultLayerSettings()) {
  RebuildLayers();
}

void GraphicManager::SetLayerSettings(std::vector<std::string> layerNames) {
  std::vector<std::string> kept;
  for (auto& name : layerNames) {
    // The first of equal names keeps its place: Bg, Event, Bg becomes Bg, Event. Layer returns the
    // first match, so a second layer of the same name could not be reached by name.
    if (name.empty() || std::find(kept.begin(), kept.end(), name) != kept.end()) {
      engine::Log::Warning("Graphic", fmt::format("layer setting '{}' is empty or repeated; dropped", name));
      continue;
    }
    kept.push_back(std::move(name));
  }
  settings_ = std::move(kept);
}

void GraphicManager::RebuildLayers() {
  for (auto& layer : layers_)
    if (engine::SceneObject* object = layer.Get()) object->Destroy();
  // Cleared before the root is checked, so without a root no old handles stay behind.
  layers_.clear();
  engine::SceneObject* root = root_.Get();
  if (!root) return;
  for (const std::string& name : settings_) layers_.emplace_back(&root->CreateChild(name));
}

engine::SceneObject* GraphicManager::Layer(std::string_view name) const {
  for (const auto& layer : layers_)
    if (engine::SceneObject* object = layer.Get(); object && object->Name() == name) return object;
  return nullptr;
}

std::vector<engine::SceneObject*> GraphicManager::Layers() const {
  std::vector<engine::SceneObject*> out;
  for (const auto& layer : layers_)
    if (engine::SceneObject* object = layer.Get()) out.push_back(object);
  return out;
}

void GraphicManager::ClearCharacterLayer() {
  if (engine::SceneObject* layer = CharacterLayer())
    for (engine::SceneObject* child : layer->Children()) child->Destroy();
}

}  // namespace story
