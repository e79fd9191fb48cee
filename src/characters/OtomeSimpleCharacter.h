#pragma once
// The simplified heroine of the UI screens, drawn from the questionnaire's answers: seven layers
// of the simple images, requested once when the screen starts and shown together once all have
// arrived. Later answers do not change her.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace story {
class AdvEngineComponent;
}  // namespace story

namespace ADV {

class OtomeSimpleCharacter : public engine::Component {
  SN_COMPONENT(OtomeSimpleCharacter)
 public:
  static constexpr std::string_view ResourcePath = "SimpleAvater";

  static void DescribeFields(engine::FieldRegistrar<OtomeSimpleCharacter>& r);

  story::AdvEngineComponent* Engine();
  // The clothes type is the screen's: no answer sets it.
  void SetClothType(int32_t clothType) { _clothType = clothType; }

  void LoadAvatar();
  void SetAvatar(engine::Image* image, std::string_view path);
  void Expression(std::string_view expression);

  // The seven relative paths of the current numbers: back hair, front hair, body, eyes, brows,
  // mouth, clothes.
  std::vector<std::string> RelativePaths() const;
  bool IsLoaded() const { return _isLoaded; }

  // Reads the nine answers, then composes her.
  void OnStart() override;

 private:
  std::vector<engine::Image*> LayersInOrder() const;

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::Image> _hair_B_Image;
  engine::Handle<engine::Image> _body_Image;
  engine::Handle<engine::Image> _cloth_Image;
  engine::Handle<engine::Image> _hair_F_Image;
  engine::Handle<engine::Image> _eye_Image;
  engine::Handle<engine::Image> _mouth_Image;
  engine::Handle<engine::Image> _brows_Image;
  int32_t _hairColor = 0;
  int32_t _hairBType = 0;
  int32_t _hairFType = 0;
  int32_t _bodyColor = 0;
  int32_t _eyeColor = 0;
  int32_t _eyeType = 0;
  int32_t _browsType = 0;
  int32_t _mouthType = 0;
  int32_t _clothType = 1;
  int32_t _clothStyle = 0;
  bool _isLoaded = false;
  std::vector<std::pair<engine::Handle<engine::Image>, bool>> _avatarLoadDic;
};

}  // namespace ADV
