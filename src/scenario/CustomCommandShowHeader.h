#pragma once
// "ShowHeader": Arg1 (default true) shows or hides the header bar; read at every run.
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandShowHeader : public story::CommandBase {
 public:
  CustomCommandShowHeader(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> header);
  void DoCommand(story::AdvEngine& engine) override;

  bool IsShown() const { return _isShown; }

 private:
  engine::Handle<engine::SceneObject> _header;
  bool _isShown = true;
};

}  // namespace ADV
