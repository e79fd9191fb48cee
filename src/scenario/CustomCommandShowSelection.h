#pragma once
// "ShowSelection": sets the trigger of Arg1 (default "Open") on the selection panel's animator.
#include <string>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "story/Command.h"

namespace engine {
class Animator;
}

namespace ADV {

class CustomCommandShowSelection : public story::CommandBase {
 public:
  CustomCommandShowSelection(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> selection);
  void DoCommand(story::AdvEngine& engine) override;

 private:
  engine::Handle<engine::SceneObject> _selection;
  engine::Handle<engine::Animator> _animator;
  std::string _trigger;
};

}  // namespace ADV
