/*
 * Builds a figure from stacked sprite layers and keeps them in step with the avatar parameters. An
 * update reads the parameters into fields, turns them into one path per layer and passes each path
 * to SetAvatar, which reuses the cached sprite or starts a load that ends in Complete. SetAvatar
 * and Complete share the per-layer cache and the request numbers that tell a current load from an
 * outdated one. OnCreate must have filled the cache before any of this works. The builders at the
 * end create the objects and wire the fields the rest depends on.
 */
#include "characters/OtomeCharacter.h"

#include <fmt/format.h>

#include "characters/AvatarAssets.h"
#include "characters/AvatarLoader.h"
#include "characters/OtomeEyeBlink.h"
#include "characters/OtomeLipSync.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

// The avatar parameters and the fields they go to; the looks a story changes come first.
struct AvatarParamTable {
  // Pairs a store key with a pointer to the member it fills, so that one loop in ReadAvatarParams
  // serves all the parameters.
  struct Entry {
    std::string_view key;
    int32_t OtomeCharacter::*field;
  };
  // Counts the leading entries of the table, "HairColor" to "ClothNo". A new look must be inserted
  // before "FaceShine" and this number raised with it, or a Looks read takes the wrong set.
  static constexpr size_t kLooks = 11;
  static constexpr Entry kEntries[] = {
      {"HairColor", &OtomeCharacter::_hairColor},       {"HairBackType", &OtomeCharacter::_hairBType},
      {"HairFrontType", &OtomeCharacter::_hairFType},   {"BodyColor", &OtomeCharacter::_bodyColor},
      {"EyeColor", &OtomeCharacter::_eyeColor},         {"EyeType", &OtomeCharacter::_eyeType},
      {"BrowsType", &OtomeCharacter::_browsType},       {"MouthType", &OtomeCharacter::_mouthType},
      {"ClothTiming", &OtomeCharacter::_clothTiming},   {"ClothSelect", &OtomeCharacter::_clothSelect},
      {"ClothNo", &OtomeCharacter::_clothNo},           {"FaceShine", &OtomeCharacter::_faceShine},
      {"DefaultEyeType", &OtomeCharacter::_defaultEyeType},
  };
};

namespace {
constexpr std::string_view kTag = "OtomeCharacter";
constexpr float kHeroineWidth = 520.0f;
constexpr float kHeroineTop = 150.0f;
}  // namespace

void OtomeCharacter::DescribeFields(engine::FieldRegistrar<OtomeCharacter>& r) {
  // BuildOtomeCharacter passes these same names to SetFieldTarget, so a name changed here must be
  // changed there too.
  r.Field("_hair_B_Renderer", &OtomeCharacter::_hair_B_Renderer)
      .Field("_body_Renderer", &OtomeCharacter::_body_Renderer)
      .Field("_cloth_Renderer", &OtomeCharacter::_cloth_Renderer)
      .Field("_hair_F_Renderer", &OtomeCharacter::_hair_F_Renderer)
      .Field("_eye_Renderer", &OtomeCharacter::_eye_Renderer)
      .Field("_mouth_Renderer", &OtomeCharacter::_mouth_Renderer)
      .Field("_brows_Renderer", &OtomeCharacter::_brows_Renderer)
      .Field("_shine_Renderer", &OtomeCharacter::_shine_Renderer)
      .Field("_eyeBlink", &OtomeCharacter::_eyeBlink)
      .Field("_lipSync", &OtomeCharacter::_lipSync);
}

story::AdvEngineComponent* OtomeCharacter::Engine() {
  if (!engine) engine = GetEngine().FindComponentOfType<story::AdvEngineComponent>();
  return engine.Get();
}

// The array runs parallel to Parts and must keep its order: "Eye" is at index 3 in both and gives
// _eye_Renderer. An unknown name and an unwired layer both give null.
engine::SpriteRenderer* OtomeCharacter::Layer(std::string_view parts) const {
  const engine::Handle<engine::SpriteRenderer>* layers[] = {&_hair_B_Renderer, &_hair_F_Renderer, &_body_Renderer,
                                                            &_eye_Renderer,    &_brows_Renderer,  &_mouth_Renderer,
                                                            &_cloth_Renderer,  &_shine_Renderer};
  for (size_t i = 0; i < Parts.size(); ++i)
    if (Parts[i] == parts) return layers[i]->Get();
  return nullptr;
}

OtomeEyeBlink* OtomeCharacter::EyeBlinkCompanion() const { return _eyeBlink.Get(); }
OtomeLipSync* OtomeCharacter::LipSyncCompanion() const { return _lipSync.Get(); }

// An unknown name gives a shared empty entry and adds nothing to the map, whose size Complete
// relies on.
const OtomeCharacter::AvatarData& OtomeCharacter::Cache(std::string_view parts) const {
  static const AvatarData kNone;
  auto it = _avatarLoadDic.find(parts);
  return it == _avatarLoadDic.end() ? kNone : it->second;
}

// All eight cache entries are made up front because SetAvatar ignores a name without one, and
// Complete compares the number of loaded entries with the size of the map. The layers stay off
// until that comparison holds.
void OtomeCharacter::OnCreate() {
  for (std::string_view parts : Parts) {
    _avatarLoadDic.emplace(std::string(parts), AvatarData{});
    if (engine::SpriteRenderer* layer = Layer(parts)) layer->SetEnabled(false);
  }
}

void OtomeCharacter::OnStart() {
  if (OtomeLipSync* lip = _lipSync.Get()) {
    // Cancel comes before the subscription and Play after it, so the handler is in place when Play
    // runs.
    lip->Cancel();
    // The handler holds a handle instead of this. Once she or the scenario engine is gone, it sets
    // the text lip sync to false.
    engine::Handle<OtomeCharacter> self(this);
    // Her mouth moves only while her own line types out.
    Own(lip->OnCheckTextLipSync().Subscribe([self](story::LipSyncBase* const& companion) {
      OtomeCharacter* character = self.Get();
      story::AdvEngineComponent* scenario = character ? character->Engine() : nullptr;
      companion->SetTextLipSync(scenario && scenario->IsTypingCharacter(companion->CharacterLabel()));
    }));
    lip->Play();
  }
  // Body and clothes get the same factor so that they keep fitting each other; the other layers
  // keep their scale.
  for (engine::SpriteRenderer* layer : {_body_Renderer.Get(), _cloth_Renderer.Get()})
    if (layer) layer->Owner().SetLocalScale({1.065f, 1.065f, 1.065f});
}

void OtomeCharacter::LoadAvatar() {
  if (_isLoaded) return;
  engine::Log::Info(kTag, "Load Avatar");
  LoadAvatarParam();
  AvatarUpdate();
  // Set once the requests have been made, not when the images have arrived. Later changes go
  // through UpdateAvatar, which has no such guard.
  _isLoaded = true;
}

void OtomeCharacter::UpdateAvatar() {
  LoadAvatarParam();
  AvatarUpdate();
}

void OtomeCharacter::LoadAvatarParam() {
  story::AdvEngineComponent* scenario = Engine();
  if (!scenario) return;
  ReadAvatarParams(scenario->Params(), AvatarParams::All);
}

void OtomeCharacter::ReadAvatarParams(const story::IVariables& params, AvatarParams which) {
  const size_t count = which == AvatarParams::Looks ? AvatarParamTable::kLooks : std::size(AvatarParamTable::kEntries);
  for (size_t i = 0; i < count; ++i) {
    const auto& entry = AvatarParamTable::kEntries[i];
    // A key the sheet lacks, or one of another type, keeps the field as it is.
    if (auto value = params.TryGet(entry.key); value && value->IsInt()) this->*entry.field = value->AsInt();
  }
}

// The order must match Parts, since AvatarUpdate pairs the two by index. Each number is padded to
// a fixed width: zeros in all three cloth fields give "Cloth/clothes000000", the same path as
// DefaultCloth.
std::array<std::string, 8> OtomeCharacter::RelativePaths() const {
  using avatar::Padded;
  return {"HairBack/hair_b_" + Padded(_hairColor, 3) + Padded(_hairBType, 3),
          "HairFront/hair_f_" + Padded(_hairColor, 3) + Padded(_hairFType, 3),
          "Body/Body" + Padded(_bodyColor, 3),
          "Eye/Eye" + Padded(_eyeColor, 3) + Padded(_eyeType, 3),
          "Brows/Brows" + Padded(_browsType, 3),
          "Mouth/Mouth" + Padded(_mouthType, 3),
          "Cloth/clothes" + Padded(_clothTiming, 2) + Padded(_clothSelect, 2) + Padded(_clothNo, 2),
          "Shine/Shine" + Padded(_faceShine, 1)};
}

void OtomeCharacter::AvatarUpdate() {
  const auto paths = RelativePaths();
  for (size_t i = 0; i < Parts.size(); ++i) SetAvatar(Layer(Parts[i]), Parts[i], paths[i]);
}

void OtomeCharacter::SetAvatar(engine::SpriteRenderer* spriteRenderer, std::string_view parts, std::string_view path) {
  story::AdvEngineComponent* scenario = Engine();
  // A request made without an engine or while the boot data loads is dropped, not queued, so the
  // caller has to ask again later.
  if (!scenario || scenario->IsLoadingBootData()) return;
  auto entry = _avatarLoadDic.find(parts);
  if (entry == _avatarLoadDic.end()) return;
  std::string fullPath = avatar::FullPath(ResourcePath, path);
  // Every request supersedes the ones before it, a cached one too: a load that completes after a
  // newer request no longer says what the layer should show.
  const uint64_t request = nextRequest_++;
  latestRequest_[std::string(parts)] = request;
  // Path names the image that completed last, so asking for it again needs no load. This branch
  // also skips Complete, and with it the hand-over to the companions.
  if (entry->second.Path && *entry->second.Path == fullPath) {
    if (spriteRenderer) spriteRenderer->SetSprite(entry->second.LoadedSprite);
    return;
  }
  story::AssetManager& assets = scenario->Assets();
  // The load may finish much later, so the layer is held by a handle that can turn out empty, and
  // the callback takes its own copies of the name and the path instead of the views passed in.
  engine::Handle<engine::SpriteRenderer> layer(spriteRenderer);
  assets.Load(assets.GetFile(fullPath),
              Scope().Guard([this, layer, parts = std::string(parts), fullPath, request](const story::AssetFile& file) {
                Complete(layer, parts, fullPath, request, file.Texture());
              }));
}

void OtomeCharacter::Complete(engine::Handle<engine::SpriteRenderer> layer, std::string parts, std::string fullPath,
                              uint64_t request, const std::shared_ptr<engine::Texture>& texture) {
  engine::SpriteRenderer* renderer = layer.Get();
  if (!renderer) return;
  // Say request 5 and then 6 were made for "Cloth": if 5 finishes last, the newest number is still
  // 6, and its image is dropped without touching the cache or the layer.
  if (latestRequest_[parts] != request) return;
  AvatarData& data = _avatarLoadDic[parts];
  // The path is recorded even if no sprite comes of the texture; the clothes fallback below
  // depends on that.
  data.Path = fullPath;
  data.LoadedSprite = avatar::MakeSprite(texture, fullPath);
  renderer->SetSprite(data.LoadedSprite);

  // The layers are switched on together, so that she does not appear in pieces. One layer without
  // a sprite, or without a renderer, holds back the other seven. Once they are on, nothing here
  // switches them off again.
  size_t loaded = 0;
  for (const auto& [name, entry] : _avatarLoadDic)
    if (entry.IsSpriteLoaded()) ++loaded;
  if (loaded == _avatarLoadDic.size())
    for (std::string_view name : Parts)
      if (engine::SpriteRenderer* each = Layer(name)) each->SetEnabled(true);

  // The fallback cannot go round in circles: if the default clothes have no image either, their
  // path is already in the cache, so SetAvatar takes its cached branch and returns.
  if (parts == "Cloth") {
    // A costume without its image falls back to the default clothes.
    if (!renderer->GetSprite()) SetAvatar(renderer, "Cloth", DefaultCloth);
  } else if (parts == "Mouth") {
    if (OtomeLipSync* lip = _lipSync.Get(); lip && IsActiveAndEnabled()) lip->NormalMouthSprite = renderer->GetSprite();
  } else if (parts == "Eye") {
    if (OtomeEyeBlink* eye = _eyeBlink.Get(); eye && IsActiveAndEnabled()) {
      // The new open eye is set before either call below, so both find it in place.
      eye->OpenEyeSprite = renderer->GetSprite();
      // Both fields are read when the load completes, not when it was requested. With a default of
      // 1, eye type 1 blinks and eye type 3 gets the eye effect.
      if (_defaultEyeType == _eyeType) {
        eye->EyeBlink();
      } else {
        eye->EyeEffect();
      }
    }
  }
}

// "EyeClose" reaches only the eyes and "Surprise" only the mouth, each leaving the other companion
// as it is; "Default" addresses both.
void OtomeCharacter::Expression(std::string_view expression) {
  engine::Log::Info(kTag, fmt::format("表情変更:{}", expression));
  if (expression == ExpressionDefault) {
    if (OtomeEyeBlink* eye = _eyeBlink.Get()) eye->EyeBlink();
    if (OtomeLipSync* lip = _lipSync.Get()) lip->LipSync();
  } else if (expression == ExpressionEyeClose) {
    if (OtomeEyeBlink* eye = _eyeBlink.Get()) eye->CloseEyes();
  } else if (expression == ExpressioSurprise) {
    if (OtomeLipSync* lip = _lipSync.Get()) lip->Surprise();
  }
}

// The result says whether the method name was recognised, so an unknown expression name still
// returns true.
bool OtomeCharacter::OnMessage(std::string_view method, std::string_view argument) {
  if (method != "Expression") return false;
  Expression(argument);
  return true;
}

OtomeCharacter& BuildStoryHeroine(engine::SceneObject& canvas) {
  // Full height in the middle of the portrait screen, from under the header to behind the top of
  // the text box, at her art's 2:3 proportions.
  engine::SceneObject& stage = canvas.CreateChild("Stage");
  // A width of 520 gives a height of 780.
  engine::Box(stage, engine::Align::Top, {kHeroineWidth, kHeroineWidth * 1.5f}, {0.0f, kHeroineTop});
  return BuildOtomeCharacter(stage);
}

OtomeCharacter& BuildOtomeCharacter(engine::SceneObject& parent) {
  // The batch stays in scope until the function returns and so spans all the creating and wiring
  // below. OnCreate needs the layer fields wired to switch the layers off.
  engine::CreationBatch batch(parent.GetEngine());
  engine::SceneObject& root = parent.CreateChild("Otome");
  // She fills her parent's rectangle; the layers lie exactly on each other.
  engine::Stretch(root);
  auto* character = root.AddComponent<OtomeCharacter>();
  // Back to front, as they are drawn.
  const std::pair<const char*, const char*> layers[] = {
      {"HairBack", "_hair_B_Renderer"}, {"Body", "_body_Renderer"},   {"Cloth", "_cloth_Renderer"},
      {"Eye", "_eye_Renderer"},         {"Brows", "_brows_Renderer"}, {"Mouth", "_mouth_Renderer"},
      {"Shine", "_shine_Renderer"},     {"HairFront", "_hair_F_Renderer"}};
  // The children are created in drawing order, which differs from Parts, where "HairFront" comes
  // second. That does no harm, because each renderer is bound by its field name and not by its
  // position.
  for (const auto& [name, field] : layers) {
    engine::SceneObject& layer = root.CreateChild(name);
    engine::Stretch(layer);
    auto* renderer = layer.AddComponent<engine::SpriteRenderer>();
    engine::SetFieldTarget(*character, field, renderer);
  }
  // Find is dereferenced unchecked here and for "Mouth" below, which holds only while the loop
  // above creates children with exactly these names.
  engine::SceneObject& eyeObject = *root.Find("Eye");
  auto* blink = eyeObject.AddComponent<OtomeEyeBlink>();
  engine::SetFieldTarget(*blink, "_eyeRenderer", &eyeObject);
  engine::SceneObject& mouthObject = *root.Find("Mouth");
  auto* lip = mouthObject.AddComponent<OtomeLipSync>();
  engine::SetFieldTarget(*lip, "_mouthRenderer", &mouthObject);
  // The character checks both companion handles at each use, so it also works without them, only
  // with no blinking or lip movement.
  engine::SetFieldTarget(*character, "_eyeBlink", blink);
  engine::SetFieldTarget(*character, "_lipSync", lip);
  auto* loader = root.AddComponent<AvatarLoader>();
  engine::SetFieldTarget(*loader, "_character", character);
  return *character;
}

}  // namespace ADV
