#pragma once
// "ShowAnimationBgOff": removes the background named by Arg1 ("a/b" descends) when it runs.
#include <string>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandShowAnimationBgOff : public story::CommandBase {
 public:
  CustomCommandShowAnimationBgOff(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> backgroundParent);
  void DoCommand(story::AdvEngine& engine) override;

 private:
  engine::Handle<engine::SceneObject> _transform;
  std::string _animationBgPrefabName;
};

}  // namespace ADV
