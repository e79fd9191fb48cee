#include "characters/AvatarLoader.h"

#include "characters/OtomeCharacter.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void AvatarLoader::DescribeFields(engine::FieldRegistrar<AvatarLoader>& r) {
  r.Field("_character", &AvatarLoader::_character);
}

void AvatarLoader::OnStart() {
  OtomeCharacter* character = _character.Get();
  if (!character) return;
  // While the scenario engine reads its boot data the heroine cannot load (and would not try
  // again), so the first load waits for them.
  story::AdvEngineComponent* scenario = character->Engine();
  if (!scenario || !scenario->IsLoadingBootData()) {
    character->LoadAvatar();
    return;
  }
  scenario->WhenBooted(Scope().Guard([target = _character] {
    if (OtomeCharacter* heroine = target.Get()) heroine->LoadAvatar();
  }));
}

}  // namespace ADV
