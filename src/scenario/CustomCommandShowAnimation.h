#pragma once
// "ShowAnimation": plays the one-shot animation template "Prefabs/" + Arg1 under the animation
// parent and holds the scenario until it has played; the copy goes 0.1 seconds later.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "scenario/CommandSupport.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandShowAnimation : public story::CommandBase {
 public:
  CustomCommandShowAnimation(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> animationParent);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;

 private:
  engine::Handle<engine::SceneObject> _transform;
  std::string _animationPrefabName;
};

}  // namespace ADV
