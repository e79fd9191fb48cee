#pragma once
// "TodayTimeStamped": continues at the Arg2 label when the stamp named by Arg1 falls on today's
// day of the month, otherwise stamps today's midnight and continues at the Arg3 label.
#include <string>
#include <vector>

#include "story/Command.h"

namespace story {
class IVariables;
}  // namespace story

namespace ADV {

class CustomCommandTodayTimeStamped : public story::CommandBase {
 public:
  // With the variables (while the story loads), a parameter of another type than text is reported.
  explicit CustomCommandTodayTimeStamped(const story::ScenarioRow& row, const story::IVariables* variables = nullptr);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetJumpLabels() const override;

 private:
  void Jump(story::AdvEngine& engine, const std::string& label) const;

  std::string _paramName;
  std::string _yesJumpLabel;
  std::string _noJumpLabel;
};

}  // namespace ADV
