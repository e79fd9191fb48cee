#pragma once
// "AvatarUpdate": rebuilds the heroine from the avatar parameters after a story changed them;
// the story goes on at once while her images load. Without a heroine in the scene it does nothing.
#include "story/Command.h"

namespace ADV {

class CustomCommandAvatarUpdate : public story::CommandBase {
 public:
  using CommandBase::CommandBase;
  void DoCommand(story::AdvEngine& engine) override;
};

}  // namespace ADV
