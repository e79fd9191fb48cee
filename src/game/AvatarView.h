#pragma once
// What the game's screens need of the heroine: to be shown in the looks her avatar parameters
// give now. The heroine herself lives in the characters layer, above this one, so the screens
// here hold her through this.
#include "engine/Component.h"

namespace ADV {

class AvatarView : public engine::Component {
 public:
  // Reads the avatar parameters again and shows her in those looks.
  virtual void UpdateAvatar() = 0;
};

}  // namespace ADV
