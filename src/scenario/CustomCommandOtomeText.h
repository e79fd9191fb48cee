#pragma once
// "OtomeText": the engine's text row (Arg1 speaker, Text the line) that first brings the heroine
// up to date with the avatar parameters, so she wears what the story says while she speaks.
#include "engine/Object.h"
#include "story/Command.h"

namespace story {
class SettingDataManager;
}  // namespace story

namespace ADV {

class OtomeCharacter;

class CustomCommandOtomeText : public story::TextCommand {
 public:
  CustomCommandOtomeText(const story::ScenarioRow& row, story::SettingDataManager& dataManager);
  void DoCommand(story::AdvEngine& engine) override;

  OtomeCharacter* Character() const { return _otomeCharacter.Get(); }

 private:
  engine::Handle<OtomeCharacter> _otomeCharacter;
  story::SettingDataManager* _dataManager;
};

}  // namespace ADV
