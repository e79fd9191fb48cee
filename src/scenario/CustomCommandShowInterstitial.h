#pragma once
// "ShowInterstitial": starts a full-screen advert and lets the story go on in the next frame,
// without waiting for it. Arg1 is a tag the story may give; it changes nothing.
#include <string>
#include <vector>

#include "scenario/CommandSupport.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandShowInterstitial : public story::CommandBase {
 public:
  explicit CustomCommandShowInterstitial(const story::ScenarioRow& row);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;
  const std::string& Tag() const { return _tag; }

 private:
  std::string _tag;
};

}  // namespace ADV
