#pragma once
// The heroine beside the story text: eight image layers chosen by thirteen avatar parameters,
// each loaded through the scenario engine's asset manager and kept per layer, shown together once
// every layer has an image. Hands the open eye and the resting mouth to her eye-blink and
// lip-sync companions, and switches her expression by name ("Expression" message).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "game/AvatarView.h"

namespace story {
class AdvEngineComponent;
class IVariables;
}  // namespace story

namespace ADV {

class OtomeEyeBlink;
class OtomeLipSync;

// Which avatar parameters a read takes: the eleven of the looks a story changes, or all
// thirteen (with the face shine and the default eye type).
enum class AvatarParams { Looks, All };

class OtomeCharacter : public AvatarView {
  SN_COMPONENT(OtomeCharacter)
 public:
  static constexpr std::string_view ResourcePath = "CharaAvater";
  static constexpr std::string_view ExpressionDefault = "Default";
  static constexpr std::string_view ExpressionEyeClose = "EyeClose";
  static constexpr std::string_view ExpressioSurprise = "Surprise";
  static constexpr std::string_view DefaultCloth = "Cloth/clothes000000";
  // The layers' cache names, in the order they are composed.
  static constexpr std::array<std::string_view, 8> Parts = {"HairBack", "HairFront", "Body", "Eye",
                                                            "Brows",    "Mouth",     "Cloth", "Shine"};

  struct AvatarData {
    std::optional<std::string> Path;  // full path of the image that finished loading last
    std::shared_ptr<engine::Sprite> LoadedSprite;
    bool IsSpriteLoaded() const { return LoadedSprite != nullptr; }
  };

  static void DescribeFields(engine::FieldRegistrar<OtomeCharacter>& r);

  // The scene's scenario engine, looked up again once the cached one is gone.
  story::AdvEngineComponent* Engine();

  // The first load, once.
  void LoadAvatar();
  void UpdateAvatar() override;
  void LoadAvatarParam();
  // Copies avatar parameters from a parameter store into the fields.
  void ReadAvatarParams(const story::IVariables& params, AvatarParams which);
  void AvatarUpdate();
  // Shows the image at `path` (relative to the heroine's folder) on the layer cached as `parts`.
  void SetAvatar(engine::SpriteRenderer* spriteRenderer, std::string_view parts, std::string_view path);
  // "Default", "EyeClose" or "Surprise" (exact case); any other name is only logged.
  void Expression(std::string_view expression);

  // The eight relative paths of the current parameters, in composition order.
  std::array<std::string, 8> RelativePaths() const;
  const AvatarData& Cache(std::string_view parts) const;
  engine::SpriteRenderer* Layer(std::string_view parts) const;
  OtomeEyeBlink* EyeBlinkCompanion() const;
  OtomeLipSync* LipSyncCompanion() const;
  bool IsLoaded() const { return _isLoaded; }

  void OnCreate() override;
  void OnStart() override;
  // "Expression" with the expression's name, sent by name to the heroine's object.
  bool OnMessage(std::string_view method, std::string_view argument) override;

 private:
  void Complete(engine::Handle<engine::SpriteRenderer> layer, std::string parts, std::string fullPath, uint64_t request,
                const std::shared_ptr<engine::Texture>& texture);

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::SpriteRenderer> _hair_B_Renderer;
  engine::Handle<engine::SpriteRenderer> _body_Renderer;
  engine::Handle<engine::SpriteRenderer> _cloth_Renderer;
  engine::Handle<engine::SpriteRenderer> _hair_F_Renderer;
  engine::Handle<engine::SpriteRenderer> _eye_Renderer;
  engine::Handle<engine::SpriteRenderer> _mouth_Renderer;
  engine::Handle<engine::SpriteRenderer> _brows_Renderer;
  engine::Handle<engine::SpriteRenderer> _shine_Renderer;
  engine::Handle<OtomeEyeBlink> _eyeBlink;
  engine::Handle<OtomeLipSync> _lipSync;
  int32_t _hairColor = 0;
  int32_t _hairBType = 0;
  int32_t _hairFType = 0;
  int32_t _bodyColor = 0;
  int32_t _eyeColor = 0;
  int32_t _eyeType = 0;
  int32_t _browsType = 0;
  int32_t _mouthType = 0;
  int32_t _clothTiming = 0;
  int32_t _clothSelect = 0;
  int32_t _clothNo = 0;
  int32_t _faceShine = 0;
  int32_t _defaultEyeType = 0;
  bool _isLoaded = false;
  std::map<std::string, AvatarData, std::less<>> _avatarLoadDic;
  // Per layer, the newest request; a completion of an older one is dropped.
  std::map<std::string, uint64_t, std::less<>> latestRequest_;
  uint64_t nextRequest_ = 1;

  friend struct AvatarParamTable;
};

// The heroine as the story scene carries her: an "Otome" object under `parent` with the eight
// layers (drawn back to front), her eye-blink and lip-sync companions and an AvatarLoader.
// She fills the parent's rectangle.
OtomeCharacter& BuildOtomeCharacter(engine::SceneObject& parent);
// The heroine of the story screen: on a "Stage" under the full-screen canvas, standing full height
// in the middle.
OtomeCharacter& BuildStoryHeroine(engine::SceneObject& canvas);

}  // namespace ADV
