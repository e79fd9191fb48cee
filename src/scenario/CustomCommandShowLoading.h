#pragma once
// "ShowLoading": shows the loading screen with a tip (Arg1, default "Random"; read at every run)
// and holds the scenario for Arg6 seconds (default 1, read when the row is built), then hides
// the screen and goes on.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "scenario/CommandSupport.h"
#include "story/Command.h"

namespace story {
class IVariables;
}  // namespace story

namespace ADV {

class LoadingPanel;

class CustomCommandShowLoading : public story::CommandBase {
 public:
  // With the variables (while the story loads), a tip the table or the pictures lack is reported.
  CustomCommandShowLoading(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> loading,
                           const story::IVariables* variables = nullptr);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;

 private:
  engine::Handle<engine::SceneObject> _loading;
  std::string _tipsName;
  float _waitTime = 1.0f;
  engine::Handle<LoadingPanel> _loadingPanel;
};

}  // namespace ADV
