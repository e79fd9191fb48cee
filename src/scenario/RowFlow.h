#pragma once
// How a game command that holds the scenario runs what it waits for: one routine, owned by the
// run of its row, so the flow ends the moment the player leaves the row and a late answer cannot
// reach whatever row runs then.
#include <string>
#include <string_view>

#include "engine/Routine.h"

namespace story {
class AdvEngine;
class CommandBase;
}  // namespace story

namespace ADV::detail {

class RowFlow {
 public:
  // Starts the flow under the command's row run; its first steps run inside this call, which is
  // inside the command's DoCommand. False (logged under the tag) without a game engine.
  bool Start(story::CommandBase& command, engine::Routine flow, std::string_view tag);

  // Lets the scenario go on after the row. A raise inside DoCommand would be undone before the
  // wait starts, so there it comes at the end of the frame, after the engine has lowered the
  // trigger.
  void Release(story::CommandBase& command, story::AdvEngine& engine, std::string_view tag);
  // Raises the trigger, then continues at the label; an empty label releases as above.
  void Jump(story::CommandBase& command, story::AdvEngine& engine, const std::string& label, std::string_view tag);

 private:
  bool starting_ = false;  // inside Start: the flow's first steps run in DoCommand
};

}  // namespace ADV::detail
