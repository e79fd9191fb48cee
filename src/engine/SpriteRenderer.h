#pragma once
// A 2D image layer of a scene object: shows one sprite or none; disabling the component hides
// it. Its drawing order and position are the object's; its scale is the object's local scale.
#include <memory>

#include "engine/Component.h"
#include "engine/Texture.h"

namespace engine {

class SpriteRenderer : public Component {
  SN_COMPONENT(SpriteRenderer)
 public:
  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

 private:
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace engine
