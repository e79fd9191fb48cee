/*
 * Runs the engine's text row first, then looks up the heroine in the running game and has her load
 * her avatar parameters before updating; without a game or heroine only the text runs.
 */
#include "scenario/CustomCommandOtomeText.h"

#include "characters/OtomeCharacter.h"
#include "engine/Engine.h"
#include "story/AdvEngine.h"

namespace ADV {

CustomCommandOtomeText::CustomCommandOtomeText(const story::ScenarioRow& row, story::SettingDataManager& dataManager)
    : TextCommand(row), _dataManager(&dataManager) {}

void CustomCommandOtomeText::DoCommand(story::AdvEngine& engine) {
  TextCommand::DoCommand(engine);
  engine::Engine* game = engine::Engine::Current();
  _otomeCharacter = game ? game->FindComponentOfType<OtomeCharacter>() : nullptr;
  if (OtomeCharacter* character = _otomeCharacter.Get()) {
    character->LoadAvatarParam();
    character->AvatarUpdate();
  }
}

}  // namespace ADV
