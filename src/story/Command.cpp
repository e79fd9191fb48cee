#include "story/Command.h"

#include <algorithm>

#include "story/AdvEngine.h"
#include "story/EngineCommands.h"
#include "story/Scenario.h"

namespace story {
namespace {

bool Is(std::string_view name, std::string_view word) {
  return name.size() == word.size() && std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(a) == lower(b);
         });
}

}  // namespace

void CommandBase::BeginRun() {
  run_->End();
  run_ = std::make_unique<engine::OwnerScope>();
}

std::vector<std::string> CommandBase::GetExtraStepIds(const CommandBase*) const { return {}; }
std::vector<std::string> CommandBase::GetJumpLabels() const { return {}; }
bool CommandBase::IsWaiting(const AdvEngine&) const { return false; }

bool WaitCustomStep::IsWaiting(const AdvEngine& engine) const {
  return !engine.IsCustomTriggerRaised();
}

TextCommand::TextCommand(const ScenarioRow& row)
    : CommandBase(row), speaker_(row.ReadString("Arg1")), savePoint_(row.ReadBool("SavePoint", true)) {}

bool TextCommand::HasText() const { return !Row().Text().empty(); }

void TextCommand::DoCommand(AdvEngine& engine) {
  page_ = HasText() ? engine.Player().ShowPage(Row(), speaker_, Row().Text(), savePoint_) : 0;
}

bool TextCommand::IsWaiting(const AdvEngine& engine) const {
  return engine.Player().IsPageWaiting(page_);
}

std::unique_ptr<CommandBase> CreateEngineCommand(std::string_view name, const ScenarioRow& row) {
  if (name.empty() || Is(name, "Text")) return std::make_unique<TextCommand>(row);
  if (Is(name, "Choice") || Is(name, "Selection")) return std::make_unique<ChoiceCommand>(row);
  if (Is(name, "Param")) return std::make_unique<ParamCommand>(row);
  if (Is(name, "If")) return std::make_unique<BranchCommand>(row, BranchKind::If);
  if (Is(name, "ElseIf")) return std::make_unique<BranchCommand>(row, BranchKind::ElseIf);
  if (Is(name, "Else")) return std::make_unique<BranchCommand>(row, BranchKind::Else);
  if (Is(name, "EndIf")) return std::make_unique<BranchCommand>(row, BranchKind::EndIf);
  if (Is(name, "Jump")) return std::make_unique<JumpCommand>(row);
  if (Is(name, "Wait")) return std::make_unique<WaitCommand>(row);
  if (Is(name, "End")) return std::make_unique<EndCommand>(row);
  return nullptr;
}

std::unique_ptr<CommandBase> CreateExtraStep(std::string_view id, const ScenarioRow& row) {
  if (id == kWaitCustomStepId) return std::make_unique<WaitCustomStep>(row);
  return nullptr;
}

}  // namespace story
