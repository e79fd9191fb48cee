/*
 * Plays the talking mouth as a coroutine over shared sprites, with each instance keeping its own
 * resting sprite. The start and stop hooks run and end the routine, and the routine also checks
 * for itself whether she still talks. Surprise and LipSync only set and clear _isWaitSync, which
 * the routine and the stop hook read.
 */
#include "characters/OtomeLipSync.h"

#include "characters/AvatarAssets.h"
#include "engine/Engine.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void OtomeLipSync::DescribeFields(engine::FieldRegistrar<OtomeLipSync>& r) {
  r.Field("_mouthRenderer", &OtomeLipSync::_mouthRenderer);
}

std::shared_ptr<engine::Sprite>& OtomeLipSync::OpenMouthSprite() {
  static std::shared_ptr<engine::Sprite> sprite;
  return sprite;
}
std::shared_ptr<engine::Sprite>& OtomeLipSync::HurfMouthSprite() {
  static std::shared_ptr<engine::Sprite> sprite;
  return sprite;
}
std::shared_ptr<engine::Sprite>& OtomeLipSync::CloseMouthSprite() {
  static std::shared_ptr<engine::Sprite> sprite;
  return sprite;
}
std::shared_ptr<engine::Sprite>& OtomeLipSync::SurpriseMouthSprite() {
  static std::shared_ptr<engine::Sprite> sprite;
  return sprite;
}

void OtomeLipSync::Show(const std::shared_ptr<engine::Sprite>& sprite) {
  if (engine::SpriteRenderer* mouth = _mouthRenderer.Get()) mouth->SetSprite(sprite);
}

void OtomeLipSync::LoadSprite(std::string_view path, std::function<void(std::shared_ptr<engine::Sprite>)> onComplete) {
  avatar::LoadSprite(GetEngine().FindComponentOfType<story::AdvEngineComponent>(), Scope(),
                     avatar::FullPath("CharaAvater", path), std::move(onComplete));
}

void OtomeLipSync::OnStart() {
  SetCharacterLabel(std::string(CharacterLabelOtome));
  using Slot = std::shared_ptr<engine::Sprite>& (*)();
  const std::pair<std::string_view, Slot> shapes[] = {{ShapePaths[0], &OpenMouthSprite},
                                                      {ShapePaths[1], &HurfMouthSprite},
                                                      {ShapePaths[2], &CloseMouthSprite},
                                                      {ShapePaths[3], &SurpriseMouthSprite}};
  for (const auto& shape : shapes) {
    // Captured by value: the shapes array is gone once OnStart returns, while the load may finish
    // later.
    const Slot slot = shape.second;
    if (!slot()) LoadSprite(shape.first, [slot](std::shared_ptr<engine::Sprite> sprite) { slot() = std::move(sprite); });
  }
}

void OtomeLipSync::Surprise() {
  _isWaitSync = true;
  Show(SurpriseMouthSprite());
}

void OtomeLipSync::OnStartLipSync() {
  StartMouthRoutine();
  Show(OpenMouthSprite());
}

void OtomeLipSync::OnStopLipSync() {
  StopMouthRoutine();
  // LipSync clears the flag without showing a sprite, so after a surprise the mouth changes only
  // with the next Show.
  if (!_isWaitSync) Show(NormalMouthSprite);
}

engine::Routine OtomeLipSync::CoUpdateLipSync() {
  if (!IsTalking()) co_return;
  for (;;) {
    // Checked again each frame, so the cycle begins at the first frame end after LipSync.
    while (_isWaitSync) {
      Show(SurpriseMouthSprite());
      co_await engine::EndOfFrame{};
    }
    Show(OpenMouthSprite());
    co_await engine::WaitSeconds{ShapeTime()};
    // Pointers to the shared slots, not copies, so a shape that arrives in mid-cycle is shown at
    // its next turn. Without a surprise a round is five shape times and a pause: at 0.1 s a shape
    // and a 0.2 s pause, 0.7 s.
    const std::shared_ptr<engine::Sprite>* cycle[] = {&HurfMouthSprite(), &CloseMouthSprite(), &HurfMouthSprite(),
                                                      &OpenMouthSprite()};
    for (const std::shared_ptr<engine::Sprite>* shape : cycle) {
      if (_isWaitSync) co_await engine::WaitSeconds{ShapeTime()};
      Show(*shape);
      co_await engine::WaitSeconds{ShapeTime()};
    }
    if (_isWaitSync) co_await engine::WaitSeconds{ShapeTime()};
    // Tested before and after the pause, so speech that ends during the pause starts no further
    // round. Both exits leave the open mouth on screen; the resting one comes from OnStopLipSync.
    if (!IsTalking()) co_return;
    co_await engine::WaitSeconds{CyclePause()};
    if (!IsTalking()) co_return;
  }
}

}  // namespace ADV
