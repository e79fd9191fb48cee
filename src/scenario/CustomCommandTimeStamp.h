#pragma once
// "TimeStamp": writes the current local date-time to the parameter named by Arg1, or, when the
// store does not define it, to the preference "QuillParam." + name.
#include <string>

#include "story/Command.h"

namespace story {
class IVariables;
}  // namespace story

namespace ADV {

class CustomCommandTimeStamp : public story::CommandBase {
 public:
  // With the variables (while the story loads), a parameter of another type than text is reported.
  explicit CustomCommandTimeStamp(const story::ScenarioRow& row, const story::IVariables* variables = nullptr);
  void DoCommand(story::AdvEngine& engine) override;

 private:
  std::string _paramName;
};

}  // namespace ADV
