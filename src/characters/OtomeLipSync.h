#pragma once
// The heroine's mouth: while she talks (her own line typing out, or a voice line of hers) it
// runs open, half, closed, half, open and a pause; a surprise holds the surprised mouth. The
// talking shapes are images shared by every heroine.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "story/LipSyncBase.h"

namespace ADV {

class OtomeLipSync : public story::LipSyncBase {
  SN_COMPONENT(OtomeLipSync)
 public:
  static constexpr std::string_view CharacterLabelOtome = "おとめ";
  // The shared shapes, relative to the heroine's folder: open, half open, closed, surprised.
  static constexpr std::array<std::string_view, 4> ShapePaths = {"Mouth/Mouth002", "Mouth/Mouth005", "Mouth/Mouth001",
                                                                 "Mouth/Mouth010"};

  static void DescribeFields(engine::FieldRegistrar<OtomeLipSync>& r);

  // The resting mouth the player chose; the heroine sets it whenever her mouth layer loads.
  std::shared_ptr<engine::Sprite> NormalMouthSprite;
  // Shared by all instances, loaded by the first that starts without them.
  static std::shared_ptr<engine::Sprite>& OpenMouthSprite();
  static std::shared_ptr<engine::Sprite>& HurfMouthSprite();
  static std::shared_ptr<engine::Sprite>& CloseMouthSprite();
  static std::shared_ptr<engine::Sprite>& SurpriseMouthSprite();

  // Holds the surprised mouth (also through a stop) until LipSync.
  void Surprise();
  void LipSync() { _isWaitSync = false; }
  bool IsWaitSync() const { return _isWaitSync; }

  void LoadSprite(std::string_view path, std::function<void(std::shared_ptr<engine::Sprite>)> onComplete);

  // The heroine's label, and the shared shapes loaded when missing.
  void OnStart() override;

 protected:
  void OnStartLipSync() override;
  void OnStopLipSync() override;
  engine::Routine CoUpdateLipSync() override;

 private:
  void Show(const std::shared_ptr<engine::Sprite>& sprite);

  engine::Handle<engine::SpriteRenderer> _mouthRenderer;
  bool _isWaitSync = false;
};

}  // namespace ADV
