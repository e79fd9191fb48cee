/*
 * Builds a layered portrait by turning stored integer answers into image paths and loading one
 * sprite per UI layer. OnStart reads the answers and calls LoadAvatar, which pairs LayersInOrder
 * with RelativePaths by index and hands each pair to SetAvatar. The load callbacks share
 * _avatarLoadDic, and the one that completes it enables the layers. SetClothType counts only
 * before LoadAvatar has run, since the paths are built once.
 */
#include "characters/OtomeSimpleCharacter.h"

#include <fmt/format.h>

#include "characters/AvatarAssets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void OtomeSimpleCharacter::DescribeFields(engine::FieldRegistrar<OtomeSimpleCharacter>& r) {
  r.Field("_hair_B_Image", &OtomeSimpleCharacter::_hair_B_Image)
      .Field("_body_Image", &OtomeSimpleCharacter::_body_Image)
      .Field("_cloth_Image", &OtomeSimpleCharacter::_cloth_Image)
      .Field("_hair_F_Image", &OtomeSimpleCharacter::_hair_F_Image)
      .Field("_eye_Image", &OtomeSimpleCharacter::_eye_Image)
      .Field("_mouth_Image", &OtomeSimpleCharacter::_mouth_Image)
      .Field("_brows_Image", &OtomeSimpleCharacter::_brows_Image);
}

// Keeps the found component in a handle and searches again whenever that handle is empty; the
// result is null when the search finds nothing.
story::AdvEngineComponent* OtomeSimpleCharacter::Engine() {
  if (!engine) engine = GetEngine().FindComponentOfType<story::AdvEngineComponent>();
  return engine.Get();
}

void OtomeSimpleCharacter::OnStart() {
  if (story::AdvEngineComponent* scenario = Engine()) {
    // The position here decides the answer number, so the order must not change: index 4,
    // _eyeType, reads AnswerTbl[5].Answer.
    int32_t OtomeSimpleCharacter::*const answers[] = {
        &OtomeSimpleCharacter::_hairColor, &OtomeSimpleCharacter::_hairFType,  &OtomeSimpleCharacter::_hairBType,
        &OtomeSimpleCharacter::_eyeColor,  &OtomeSimpleCharacter::_eyeType,    &OtomeSimpleCharacter::_clothStyle,
        &OtomeSimpleCharacter::_mouthType, &OtomeSimpleCharacter::_bodyColor,  &OtomeSimpleCharacter::_browsType};
    for (size_t i = 0; i < std::size(answers); ++i) {
      auto value = scenario->Params().TryGet(fmt::format("AnswerTbl[{}].Answer", i + 1));
      // A missing or non-integer answer leaves the member as it was, 0 on a fresh component.
      if (value && value->IsInt()) this->*answers[i] = value->AsInt();
    }
  }
  LoadAvatar();
}

// Must keep the order of RelativePaths, or a layer would receive another layer's image.
std::vector<engine::Image*> OtomeSimpleCharacter::LayersInOrder() const {
  return {_hair_B_Image.Get(), _hair_F_Image.Get(), _body_Image.Get(), _eye_Image.Get(),
          _brows_Image.Get(),  _mouth_Image.Get(),  _cloth_Image.Get()};
}

std::vector<std::string> OtomeSimpleCharacter::RelativePaths() const {
  using avatar::Padded;
  // The hair colour goes into both hair paths, so one answer colours back and front alike.
  return {"HairBack/Simple_hair_b_" + Padded(_hairColor, 3) + Padded(_hairBType, 3),
          "HairFront/Simple_hair_f_" + Padded(_hairColor, 3) + Padded(_hairFType, 3),
          "Body/Simple_Body" + Padded(_bodyColor, 3),
          "Eye/Simple_Eye" + Padded(_eyeColor, 3) + Padded(_eyeType, 3),
          "Brows/Simple_Brows" + Padded(_browsType, 3),
          "Mouth/Simple_Mouth" + Padded(_mouthType, 3),
          "Cloth/Simple_Cloth" + Padded(_clothType, 3) + Padded(_clothStyle, 3)};
}

void OtomeSimpleCharacter::LoadAvatar() {
  if (_isLoaded) return;
  engine::Log::Info("OtomeSimpleCharacter", "Load Avatar");
  const auto layers = LayersInOrder();
  _avatarLoadDic.clear();
  // The table is filled before the first request, because a callback that saw only some of the
  // layers could take the set for complete. A null layer gets an entry too, and as SetAvatar
  // requests nothing for it, its flag stays false and the set stays hidden.
  for (engine::Image* image : layers) _avatarLoadDic.emplace_back(engine::Handle<engine::Image>(image), false);
  const auto paths = RelativePaths();
  for (size_t i = 0; i < layers.size(); ++i) SetAvatar(layers[i], paths[i]);
  // Means that the requests were made, not that the images have arrived.
  _isLoaded = true;
}

void OtomeSimpleCharacter::SetAvatar(engine::Image* image, std::string_view path) {
  story::AdvEngineComponent* scenario = Engine();
  if (!scenario || !image) return;
  image->SetEnabled(false);
  // A handle rather than the pointer, since the image may be destroyed before its sprite arrives.
  engine::Handle<engine::Image> target(image);
  avatar::LoadSprite(scenario, Scope(), avatar::FullPath(ResourcePath, path),
                     [this, target](std::shared_ptr<engine::Sprite> sprite) {
                       engine::Image* shown = target.Get();
                       if (!shown) return;
                       shown->SetSprite(sprite);
                       // An image that did not load keeps the whole set hidden.
                       bool complete = true;
                       // Runs through the whole table without stopping early, so this layer's flag
                       // is set wherever it stands. With six of seven flags set, complete ends
                       // false and nothing is shown yet.
                       for (auto& [layer, arrived] : _avatarLoadDic) {
                         if (layer == target && sprite) arrived = true;
                         complete = complete && arrived;
                       }
                       if (!complete) return;
                       for (auto& [layer, arrived] : _avatarLoadDic)
                         if (engine::Image* each = layer.Get()) each->SetEnabled(true);
                     });
}

void OtomeSimpleCharacter::Expression(std::string_view expression) {
  engine::Log::Info("OtomeSimpleCharacter", fmt::format("表情変更:{}", expression));
}

}  // namespace ADV
