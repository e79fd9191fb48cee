#pragma once
// The tap effect: wherever the primary pointer goes down, the effect moves to the world point
// under it and plays with every effect below it.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

namespace ADV {

class MainScene : public engine::Component {
  SN_COMPONENT(MainScene)
 public:
  // How far in front of the camera the effect is placed.
  static constexpr float kEffectDistance = 10.0f;

  static void DescribeFields(engine::FieldRegistrar<MainScene>& r);

  void OnUpdate() override;

 private:
  engine::Handle<engine::ParticleSystem> tapEffect;
  engine::Handle<engine::Camera> _camera;
};

}  // namespace ADV
