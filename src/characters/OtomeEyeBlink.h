#pragma once
// The heroine's eyes: blinks at random intervals on the chosen open eye, holds them closed, or
// shows a special eye steadily. The closed eye is one image shared by every heroine.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "story/EyeBlinkBase.h"

namespace ADV {

class OtomeEyeBlink : public story::EyeBlinkBase {
  SN_COMPONENT(OtomeEyeBlink)
 public:
  static constexpr std::string_view CloseEyePath = "Eye/Eye000102";

  static void DescribeFields(engine::FieldRegistrar<OtomeEyeBlink>& r);

  // The open eye the player chose; the heroine sets it whenever her eye layer loads.
  std::shared_ptr<engine::Sprite> OpenEyeSprite;
  // Shared by all instances, loaded by the first that starts without it.
  static std::shared_ptr<engine::Sprite>& CloseEyeSprite();

  // Open eyes, blinking: one more blink chain begins.
  void EyeBlink();
  // Held closed until EyeBlink; every blink chain ends.
  void CloseEyes();
  // The open eye sprite (now a special eye) shown steadily; every blink chain ends.
  void EyeEffect();

  bool IsCloseEyes() const { return _isCloseEyes; }
  bool IsStopEyeBlink() const { return _isStopEyeBlink; }

  // An image of the heroine's folder by relative path, as a centred sprite of the whole texture.
  void LoadSprite(std::string_view path, std::function<void(std::shared_ptr<engine::Sprite>)> onComplete);

  // Loads the closed eye when missing; blinking waits for EyeBlink.
  void OnStart() override;

 protected:
  engine::Routine CoEyeBlink(std::function<void()> onComplete) override;

 private:
  void Show(const std::shared_ptr<engine::Sprite>& sprite);

  engine::Handle<engine::SpriteRenderer> _eyeRenderer;
  std::function<void()> _onComplete;
  bool _isCloseEyes = false;
  bool _isStopEyeBlink = false;
};

}  // namespace ADV
