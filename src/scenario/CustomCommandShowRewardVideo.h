#pragma once
// "ShowRewardVideo": plays a rewarded video and continues at the Arg2 label after a watched one,
// at the Arg3 label after a failed one (once the player has closed the advert error). Arg1 is a
// tag the story may give; it changes nothing. Whatever a video earns, the story gives at Arg2.
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "scenario/RowFlow.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandShowRewardVideo : public story::CommandBase {
 public:
  explicit CustomCommandShowRewardVideo(const story::ScenarioRow& row);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;
  const std::string& Tag() const { return _tag; }
  std::vector<std::string> GetJumpLabels() const override;
  // Raises the custom trigger, then continues at the label; an empty label goes on after the row.
  void Jump(story::AdvEngine& engine, const std::string& label);

 private:
  std::string _tag;
  std::string _yesJumpLabel;
  std::string _noJumpLabel;

  // The row's run: the video, and after a failed one the advert error until it is closed.
  engine::Routine Play(story::AdvEngine& engine);
  detail::RowFlow flow_;
};

}  // namespace ADV
