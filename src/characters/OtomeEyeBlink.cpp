/*
 * Switches one eye renderer between blinking, closed and steady modes through two flags and the
 * blink coroutine. EyeBlink clears both flags and starts the wait; CloseEyes and EyeEffect set one
 * flag each and stop the routines. CoEyeBlink reads the flags while it runs and passes control
 * back through its completion.
 */
#include "characters/OtomeEyeBlink.h"

#include "characters/AvatarAssets.h"
#include "engine/Engine.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void OtomeEyeBlink::DescribeFields(engine::FieldRegistrar<OtomeEyeBlink>& r) {
  r.Field("_eyeRenderer", &OtomeEyeBlink::_eyeRenderer);
}

// Returned by reference so that the load callback in OnStart can fill the slot; it stays empty
// until then.
std::shared_ptr<engine::Sprite>& OtomeEyeBlink::CloseEyeSprite() {
  static std::shared_ptr<engine::Sprite> sprite;
  return sprite;
}

void OtomeEyeBlink::Show(const std::shared_ptr<engine::Sprite>& sprite) {
  if (engine::SpriteRenderer* eye = _eyeRenderer.Get()) eye->SetSprite(sprite);
}

void OtomeEyeBlink::LoadSprite(std::string_view path, std::function<void(std::shared_ptr<engine::Sprite>)> onComplete) {
  avatar::LoadSprite(GetEngine().FindComponentOfType<story::AdvEngineComponent>(), Scope(),
                     avatar::FullPath("CharaAvater", path), std::move(onComplete));
}

void OtomeEyeBlink::OnStart() {
  // The base would start waiting here; blinking begins only when the heroine's eye has loaded.
  if (!CloseEyeSprite()) LoadSprite(CloseEyePath, [](std::shared_ptr<engine::Sprite> sprite) { CloseEyeSprite() = std::move(sprite); });
}

void OtomeEyeBlink::EyeBlink() {
  _isCloseEyes = false;
  _isStopEyeBlink = false;
  Show(OpenEyeSprite);
  StartWaiting();
}

void OtomeEyeBlink::CloseEyes() {
  _isCloseEyes = true;
  Show(CloseEyeSprite());
  StopAllRoutines();
}

void OtomeEyeBlink::EyeEffect() {
  Show(OpenEyeSprite);
  _isStopEyeBlink = true;
  StopAllRoutines();
}

engine::Routine OtomeEyeBlink::CoEyeBlink(std::function<void()> onComplete) {
  _onComplete = std::move(onComplete);
  if (!_isStopEyeBlink) {
    Show(CloseEyeSprite());
    co_await engine::WaitSeconds{0.05};
    // The flag is read after the wait, so the sprite follows the mode of this moment, not of the
    // blink's start.
    Show(_isCloseEyes ? CloseEyeSprite() : OpenEyeSprite);
  }
  // Also reached when the blink is skipped, so the completion is held back to the end of the frame
  // on both paths.
  co_await engine::EndOfFrame{};
  if (!_isCloseEyes && _onComplete) {
    // The completion starts the next wait, which may replace _onComplete.
    auto done = _onComplete;
    done();
  }
}

}  // namespace ADV
