#include "characters/AvatarLoader.h"

#include "characters/OtomeCharacter.h"

namespace ADV {

void AvatarLoader::DescribeFields(engine::FieldRegistrar<AvatarLoader>& r) {
  r.Field("_character", &AvatarLoader::_character);
}

void AvatarLoader::OnStart() {
  if (OtomeCharacter* character = _character.Get()) character->LoadAvatar();
}

}  // namespace ADV
