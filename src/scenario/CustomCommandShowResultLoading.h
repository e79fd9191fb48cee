#pragma once
// "ShowResultLoading": shows the result panel, sets the trigger of Arg1 (default "Show") on its
// animator and holds the scenario until the animation has played to its end. The panel stays.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "scenario/CommandSupport.h"
#include "story/Command.h"

namespace engine {
class Animator;
}

namespace ADV {

class CustomCommandShowResultLoading : public story::CommandBase {
 public:
  CustomCommandShowResultLoading(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> resultPanel);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;

 private:
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::SceneObject> _resultPanel;
  std::string _trigger;
};

}  // namespace ADV
