#include "story/Command.h"

#include <algorithm>
#include <span>

#include <fmt/format.h>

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
    : CommandBase(row), speaker_(row.ReadString("Arg1")), savePoint_(row.ReadBool("SavePoint", true)) {
  // "{name}" shows a parameter and "{{" a brace; a "{" that nothing closes is most often a
  // "}" forgotten, and the page would show the brace and the name as written.
  const std::string& text = row.Text();
  int character = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++character;
    if (text[i] != '{') continue;
    if (i + 1 < text.size() && text[i + 1] == '{') {
      ++i;
      ++character;
      continue;
    }
    if (text.find('}', i + 1) == std::string::npos) {
      const int start = row.CellColumn("Text");
      row.ReportWarning(fmt::format("unclosed '{{' at character {} of Text; shown as written", character),
                        start > 0 && text.find('\n') > i ? start + character - 1 : 0);
      break;
    }
  }
}

bool TextCommand::HasText() const { return !Row().Text().empty(); }

void TextCommand::DoCommand(AdvEngine& engine) {
  page_ = HasText() ? engine.Player().ShowPage(Row(), speaker_, Row().Text(), savePoint_) : 0;
}

bool TextCommand::IsWaiting(const AdvEngine& engine) const {
  return engine.Player().IsPageWaiting(page_);
}

namespace {

struct EngineCommand {
  std::string_view name;
  std::unique_ptr<CommandBase> (*make)(const ScenarioRow& row);
};

std::span<const EngineCommand> EngineCommands() {
  using Made = std::unique_ptr<CommandBase>;
  static const EngineCommand kCommands[] = {
      {"Text", [](const ScenarioRow& row) -> Made { return std::make_unique<TextCommand>(row); }},
      {"Choice", [](const ScenarioRow& row) -> Made { return std::make_unique<ChoiceCommand>(row); }},
      {"Selection", [](const ScenarioRow& row) -> Made { return std::make_unique<ChoiceCommand>(row); }},
      {"Param", [](const ScenarioRow& row) -> Made { return std::make_unique<ParamCommand>(row); }},
      {"If", [](const ScenarioRow& row) -> Made { return std::make_unique<BranchCommand>(row, BranchKind::If); }},
      {"ElseIf",
       [](const ScenarioRow& row) -> Made { return std::make_unique<BranchCommand>(row, BranchKind::ElseIf); }},
      {"Else", [](const ScenarioRow& row) -> Made { return std::make_unique<BranchCommand>(row, BranchKind::Else); }},
      {"EndIf",
       [](const ScenarioRow& row) -> Made { return std::make_unique<BranchCommand>(row, BranchKind::EndIf); }},
      {"Jump", [](const ScenarioRow& row) -> Made { return std::make_unique<JumpCommand>(row); }},
      {"Wait", [](const ScenarioRow& row) -> Made { return std::make_unique<WaitCommand>(row); }},
      {"End", [](const ScenarioRow& row) -> Made { return std::make_unique<EndCommand>(row); }},
      {"SendMessage", [](const ScenarioRow& row) -> Made { return std::make_unique<SendMessageCommand>(row); }},
  };
  return kCommands;
}

}  // namespace

std::unique_ptr<CommandBase> CreateEngineCommand(std::string_view name, const ScenarioRow& row) {
  if (name.empty()) return std::make_unique<TextCommand>(row);
  for (const EngineCommand& command : EngineCommands())
    if (Is(name, command.name)) return command.make(row);
  return nullptr;
}

std::vector<std::string> EngineCommandNames() {
  std::vector<std::string> names;
  for (const EngineCommand& command : EngineCommands()) names.emplace_back(command.name);
  return names;
}

std::unique_ptr<CommandBase> CreateExtraStep(std::string_view id, const ScenarioRow& row) {
  if (id == kWaitCustomStepId) return std::make_unique<WaitCustomStep>(row);
  return nullptr;
}

}  // namespace story
