/*
 * Has the scene's heroine read her looks from the story's parameters first, then load and update,
 * so that she is rebuilt from the changed values.
 */
#include "scenario/CustomCommandAvatarUpdate.h"

#include "characters/OtomeCharacter.h"
#include "engine/Engine.h"
#include "story/AdvEngine.h"

namespace ADV {

void CustomCommandAvatarUpdate::DoCommand(story::AdvEngine& engine) {
  engine::Engine* game = engine::Engine::Current();
  OtomeCharacter* character = game ? game->FindComponentOfType<OtomeCharacter>() : nullptr;
  if (!character) return;
  character->ReadAvatarParams(engine.Param(), AvatarParams::Looks);
  character->LoadAvatarParam();
  character->AvatarUpdate();
}

}  // namespace ADV
