#pragma once
// Loads the heroine once when the scene starts, or once the scenario engine has read its boot
// data when it is still reading them.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace ADV {

class OtomeCharacter;

class AvatarLoader : public engine::Component {
  SN_COMPONENT(AvatarLoader)
 public:
  static void DescribeFields(engine::FieldRegistrar<AvatarLoader>& r);
  void OnStart() override;

 private:
  engine::Handle<OtomeCharacter> _character;
};

}  // namespace ADV
