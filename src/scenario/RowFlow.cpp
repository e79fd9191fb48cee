/*
 * Runs a command's coroutine under its row and picks the moment its trigger is raised. Release
 * reads starting_ to tell a flow that finished at once from one resumed later.
 */
#include "scenario/RowFlow.h"

#include <utility>

#include "engine/Engine.h"
#include "scenario/CommandSupport.h"
#include "story/AdvEngine.h"
#include "story/Command.h"

namespace ADV::detail {

bool RowFlow::Start(story::CommandBase& command, engine::Routine flow, std::string_view tag) {
  engine::Engine* game = GameEngine(tag);
  if (!game) return false;
  // Must be set before StartRoutine, as the flow may reach Release or Jump before that call
  // returns.
  starting_ = true;
  game->StartRoutine(command.RunScope(), std::move(flow));
  starting_ = false;
  return true;
}

void RowFlow::Release(story::CommandBase& command, story::AdvEngine& engine, std::string_view tag) {
  if (!starting_) {
    engine.RaiseCustomTrigger();
    return;
  }
  RaiseAtEndOfFrame(engine, command.RunScope(), tag);
}

void RowFlow::Jump(story::CommandBase& command, story::AdvEngine& engine, const std::string& label,
                   std::string_view tag) {
  if (label.empty()) {
    Release(command, engine, tag);
    return;
  }
  engine.RaiseCustomTrigger();
  engine.JumpScenario(label);
}

}  // namespace ADV::detail
