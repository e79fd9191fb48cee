#pragma once
// "TimeStamp": writes the current local date-time to the parameter named by Arg1, or, when the
// store does not define it, to the preference "QuillParam." + name.
#include <string>

#include "story/Command.h"

namespace ADV {

class CustomCommandTimeStamp : public story::CommandBase {
 public:
  explicit CustomCommandTimeStamp(const story::ScenarioRow& row);
  void DoCommand(story::AdvEngine& engine) override;

 private:
  std::string _paramName;
};

}  // namespace ADV
