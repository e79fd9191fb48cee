#pragma once
// "CheckStamina": lets the story go on when the player has the stamina Arg1 asks for (default 0);
// otherwise offers a rewarded video that refills stamina, and continues at the Arg3 label when the
// player declines. After a watched video the story goes on whatever the stamina is then.
#include <string>
#include <vector>

#include "scenario/CommandSupport.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandCheckStamina : public story::CommandBase {
 public:
  explicit CustomCommandCheckStamina(const story::ScenarioRow& row);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;

 private:
  // Who lets the scenario go on when the stamina suffices.
  enum class Release { AtEndOfFrame, ByCaller };
  void Check(story::AdvEngine& engine, Release release);
  void Decline(story::AdvEngine& engine, Release release);

  int32_t _useStamina = 0;
  std::string _jumpLabel;
  detail::CommandLife life_;
};

}  // namespace ADV
