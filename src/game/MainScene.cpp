/*
 * Checks the pointer on every update and, when a press begins, places the tap effect ahead of the
 * camera and plays it.
 */
#include "game/MainScene.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"

namespace ADV {

void MainScene::DescribeFields(engine::FieldRegistrar<MainScene>& r) {
  r.Field("tapEffect", &MainScene::tapEffect).Field("_camera", &MainScene::_camera);
}

void MainScene::OnUpdate() {
  engine::Input* input = engine::Input::Of(GetEngine());
  if (!input || !input->PointerDown() || !tapEffect || !_camera) return;
  const engine::Vector2 pointer = input->PointerPosition();
  const engine::Vector3 forward = _camera->Forward();
  // With the camera looking along +z, forward is (0, 0, 1), so the pointer's x and y stay as they
  // are and z becomes 10.
  const engine::Vector3 screenPoint{pointer.x + kEffectDistance * forward.x, pointer.y + kEffectDistance * forward.y,
                                    kEffectDistance * forward.z};
  tapEffect->Owner().SetLocalPosition(_camera->ScreenToWorldPoint(screenPoint));
  // The effect and the effects of its children, as one.
  for (engine::ParticleSystem* effect : tapEffect->Owner().GetComponentsInChildren<engine::ParticleSystem>())
    effect->Play();
}

}  // namespace ADV
