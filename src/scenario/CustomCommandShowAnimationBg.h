#pragma once
// "ShowAnimationBg": replaces whatever runs under the background parent with the template
// "Prefabs/" + Arg1, named after the template so "ShowAnimationBgOff" can find it.
#include <string>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandShowAnimationBg : public story::CommandBase {
 public:
  CustomCommandShowAnimationBg(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> backgroundParent);
  void DoCommand(story::AdvEngine& engine) override;

 private:
  engine::Handle<engine::SceneObject> _transform;
  std::string _animationBgPrefabName;
};

}  // namespace ADV
