#pragma once
// "SelectionReset": closes the engine's choices display when there is one.
#include "story/Command.h"

namespace ADV {

class CustomCommandSelectionReset : public story::CommandBase {
 public:
  explicit CustomCommandSelectionReset(const story::ScenarioRow& row) : CommandBase(row) {}
  void DoCommand(story::AdvEngine& engine) override;
};

}  // namespace ADV
