/*
 * Carries out the engine's commands for choices, parameters, branches, jumps, waits, ending and
 * messages, and checks them at load. Constructors read the row's cells and report bad ones; a
 * parsed expression stays with the row's file and the command keeps an id for it.
 * LinkEngineCommands has to run before play, because there a choice learns whether it closes its
 * run and a branch learns where its chain goes on. ParameterCheck holds the expressions against
 * the known parameters. During play DoCommand does the row's work, and a condition that fails is
 * reported and counts as false.
 */
#include "story/EngineCommands.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NearestName.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"

namespace story {
namespace {

// The file column of a column within a cell's expression, when the cell's own is known.
int ColumnInFile(const ScenarioRow& row, std::string_view cell, const ExpressionError& error) {
  // Both columns count from 1, hence the - 1: a cell starting at column 12 with an error at its
  // column 3 gives 14. The result is 0 when either column is unknown.
  const int start = row.CellColumn(cell);
  return start > 0 && error.column > 0 ? start + error.column - 1 : 0;
}

// The condition `text` of a row's cell.
uint32_t ParseCondition(const ScenarioRow& row, std::string_view column, std::string_view what,
                        std::string_view text) {
  ExpressionError error;
  const uint32_t parsed = row.File().Expressions().ParseId(text, error);
  // An id of 0 means the text did not parse. The error is reported here, at load, and the caller
  // keeps the 0.
  if (!parsed) {
    row.ReportError(fmt::format("bad {} '{}' in {}: {}", what, text, column, DescribeWithColumn(error)),
                    ColumnInFile(row, column, error));
  }
  return parsed;
}

const Expression& OrEmpty(const Expression* expression) {
  static const Expression kEmpty;
  return expression ? *expression : kEmpty;
}

// A condition that cannot be evaluated or is not a boolean is reported and counts as false.
bool Test(const ScenarioRow& row, std::string_view column, const Expression& condition, const AdvEngine& engine) {
  // Covers a condition that failed to parse: it was reported at load, so it counts as false here
  // without a second report.
  if (condition.IsEmpty()) return false;
  const EvalResult r = condition.Evaluate(engine.Param());
  if (!r.Ok()) {
    row.ReportError(fmt::format("condition '{}': {}", condition.Text(), r.error.message),
                    ColumnInFile(row, column, r.error));
    return false;
  }
  if (!r.value->IsBool()) {
    row.ReportError(fmt::format("condition '{}' gives {} {}, not a boolean", condition.Text(),
                                ValueTypeName(r.value->Type()), r.value->ToString()));
    return false;
  }
  return r.value->AsBool();
}

// Each returns whether it reported anything.
bool ReportNames(const ScenarioRow& row, std::string_view cell, const Expression& expression,
                 const IVariables& variables) {
  bool reported = false;
  for (const auto& [name, column] : expression.Names()) {
    if (variables.TryGet(name)) continue;
    // The name's column is counted within the cell and moved to the file's column as in
    // ColumnInFile; 0 stands for an unknown place.
    const int start = row.CellColumn(cell);
    row.ReportWarning(fmt::format("unknown parameter '{}' in {}", name, cell), start > 0 ? start + column - 1 : 0);
    reported = true;
  }
  return reported;
}

// Warns at load about what Test would report during play. A type the check cannot determine gives
// no warning, so such a condition is first judged when it runs.
bool ReportConditionTypes(const ScenarioRow& row, std::string_view cell, const Expression& condition,
                          const IVariables& variables) {
  if (condition.IsEmpty()) return false;
  const TypeCheck check = condition.CheckTypes(variables);
  if (check.error) {
    row.ReportWarning(fmt::format("condition '{}': {}; it will count as false", condition.Text(), check.error->message),
                      ColumnInFile(row, cell, *check.error));
    return true;
  }
  if (check.type && *check.type != ValueType::Bool) {
    row.ReportWarning(fmt::format("condition '{}' gives {}, not a boolean; it will count as false", condition.Text(),
                                  ValueTypeName(*check.type)),
                      row.CellColumn(cell));
    return true;
  }
  return false;
}

}  // namespace

// Picks the slot where probing for p starts. Multiplying keeps the zero low bits that aligned
// pointers share, so the slot comes from the upper half of the product. The mask needs a slot
// count that is a power of two, which Insert keeps by starting at 16 and doubling.
size_t ParameterCheck::Seen::SlotOf(const void* p) const {
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(bits >> 32) & (slots_.size() - 1);
}

// Probes slot by slot, wrapping at the end, until it meets p or an empty slot. It ends because
// Insert leaves at least half the slots empty. Null marks an empty slot, so p must not be null.
bool ParameterCheck::Seen::Contains(const void* p) const {
  if (slots_.empty()) return false;
  for (size_t i = SlotOf(p);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i] == p) return true;
    if (!slots_[i]) return false;
  }
}

void ParameterCheck::Seen::Insert(const void* p) {
  // Grows before the table would be more than half full: with 16 slots the eighth pointer still
  // fits, and the ninth call doubles the table to 32. A table with no slots yet takes this path
  // too.
  if ((size_ + 1) * 2 > slots_.size()) {
    const size_t grown = std::max<size_t>(16, slots_.size() * 2);
    std::vector<const void*> old = std::exchange(slots_, std::vector<const void*>(grown));
    // The pointers are inserted anew because their slots depend on the table's size, and those
    // calls count them again from 0. They fill at most a quarter of the doubled table, so the
    // recursion does not grow it further.
    size_ = 0;
    for (const void* q : old)
      if (q) Insert(q);
  }
  size_t i = SlotOf(p);
  for (; slots_[i]; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i] == p) return;
  slots_[i] = p;
  ++size_;
}

// Checks a choice's or branch's condition, or a Param's assignment; for other kinds parsed stays
// null and nothing happens. Rows with the same parsed expression share its address, so once one of
// them proves right the others return early.
void ParameterCheck::Report(const CommandBase& command) {
  const ScenarioRow& row = command.Row();
  const void* parsed = nullptr;  // what the command checks, shared by the rows of its text
  bool reported = false;
  if (command.Kind() == CommandKind::Choice || command.Kind() == CommandKind::Branch) {
    const bool choice = command.Kind() == CommandKind::Choice;
    // The casts trust Kind(): a command that passes Choice, Branch or Param to CommandBase has to
    // derive from the matching class.
    const Expression& condition = choice ? static_cast<const ChoiceCommand&>(command).Condition()
                                         : static_cast<const BranchCommand&>(command).Condition();
    parsed = &condition;
    if (clean_.Contains(parsed)) return;
    const std::string_view cell = choice ? "Arg2" : "Arg1";
    reported = ReportNames(row, cell, condition, variables_);
    // The check is called before `|| reported`, so that it runs even when a name was already
    // reported; the other order would skip it.
    reported = ReportConditionTypes(row, cell, condition, variables_) || reported;
  } else if (command.Kind() == CommandKind::Param) {
    const Assignment* assignment = static_cast<const ParamCommand&>(command).GetAssignment();
    // A null assignment was reported by the constructor of ParamCommand, so there is nothing left
    // to check.
    if (!assignment || clean_.Contains(assignment)) return;
    parsed = assignment;
    if (!variables_.TryGet(assignment->Target())) {
      const int start = row.CellColumn("Arg1");
      row.ReportWarning(fmt::format("unknown parameter '{}' in Arg1; nothing is written", assignment->Target()),
                        start > 0 ? start + assignment->TargetColumn() - 1 : 0);
      reported = true;
    }
    reported = ReportNames(row, "Arg1", assignment->ValueExpression(), variables_) || reported;
    if (const auto error = assignment->CheckTypes(variables_)) {
      row.ReportWarning(fmt::format("Param '{}': {}; nothing will be written", row.ReadString("Arg1"), error->message),
                        ColumnInFile(row, "Arg1", *error));
      reported = true;
    }
  }
  // A text found wrong is checked again for each of its rows, so that each is told.
  if (parsed && !reported) clean_.Insert(parsed);
}

// Null when no engine is running, for instance when a scenario is loaded on its own;
// CheckTemplateName then checks nothing.
engine::Resources* LoadTimeResources() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->Services().resources : nullptr;
}

// Reports a template name with nothing registered under folder + name. An empty cell passes, as it
// names no template.
void CheckTemplateName(const ScenarioRow& row, std::string_view cell, std::string_view what, std::string_view folder,
                       engine::Severity severity) {
  engine::Resources* resources = LoadTimeResources();
  const std::string name = row.ReadString(cell);
  const std::string path = std::string(folder) + name;
  if (!resources || name.empty() || resources->HasTemplate(path)) return;
  std::vector<std::string> names;
  // Candidates are cut to the part after the folder so that they compare with what the cell holds:
  // with folder "A/", the path "A/Box" is offered as "Box". An empty folder makes every registered
  // path a candidate.
  for (const std::string& known : resources->TemplatePaths())
    if (known.starts_with(folder)) names.push_back(known.substr(folder.size()));
  const auto nearest = engine::NearestName(name, names);
  row.Report(row.Problem(severity,
                         fmt::format("no {} '{}' (nothing is registered at {}{})", what, name, path,
                                     nearest ? "; did you mean " + *nearest + "?" : std::string()),
                         row.CellColumn(cell)));
}

ChoiceCommand::ChoiceCommand(const ScenarioRow& row)
    : CommandBase(row, CommandKind::Choice), label_(row.ReadLabel("Arg1")), item_(row.ReadString("Arg3")) {
  // The empty folder means that Arg3 holds the template's whole path.
  CheckTemplateName(row, "Arg3", "button template", "");
  if (const std::string_view text = row.Cell("Arg2"); !engine::TrimBlanks(text).empty())
    condition_ = ParseCondition(row, "Arg2", "condition", text);
}

const Expression& ChoiceCommand::Condition() const {
  return OrEmpty(Row().File().Expressions().ExpressionAt(condition_));
}

// The rows of a run each add their option without waiting, and the last one opens them all
// together. Whether this row is the last was settled by LinkEngineCommands.
void ChoiceCommand::DoCommand(AdvEngine& engine) {
  ScenarioPlayer& player = engine.Player();
  // A row without a condition is offered. One whose condition did not parse has text in Arg2 but
  // an empty expression, so Test gives false and the option is left out.
  const bool offered = Row().IsEmpty("Arg2") || Test(Row(), "Arg2", Condition(), engine);
  if (offered) player.AddChoice(Row(), Row().Text(), label_, item_);
  if (closesRun_ && !player.OpenChoices(Row())) {
    Row().ReportWarning("no option of this choice is offered; the scenario goes on");
  }
}

std::vector<std::string> ChoiceCommand::GetJumpLabels() const {
  if (label_.empty()) return {};
  return {label_};
}

// Just the closing row holds the scenario; if earlier rows waited too, the options after them
// would not be added in time.
bool ChoiceCommand::IsWaiting(const AdvEngine& engine) const {
  return closesRun_ && engine.Player().IsChoosing();
}

ParamCommand::ParamCommand(const ScenarioRow& row) : CommandBase(row, CommandKind::Param) {
  const std::string_view text = row.Cell("Arg1");
  // Without an assignment the id is left unset, and the row does nothing when it runs.
  if (engine::TrimBlanks(text).empty()) {
    row.ReportError("Param needs an assignment such as 'Money += 10' in Arg1");
    return;
  }
  ExpressionError error;
  assignment_ = row.File().Expressions().ParseAssignmentId(text, error);
  if (!assignment_) {
    row.ReportError(fmt::format("bad assignment '{}' in Arg1: {}", text, DescribeWithColumn(error)),
                    ColumnInFile(row, "Arg1", error));
  }
}

const Assignment* ParamCommand::GetAssignment() const { return Row().File().Expressions().AssignmentAt(assignment_); }

void ParamCommand::DoCommand(AdvEngine& engine) {
  const Assignment* assignment = GetAssignment();
  // A bad or absent assignment was reported at load, so the row is passed over quietly.
  if (!assignment) return;
  if (const auto error = assignment->Execute(engine.Param())) {
    Row().ReportError(fmt::format("Param '{}': {}", Row().ReadString("Arg1"), error->message),
                      ColumnInFile(Row(), "Arg1", *error));
  }
}

BranchCommand::BranchCommand(const ScenarioRow& row, BranchKind kind)
    : CommandBase(row, CommandKind::Branch), kind_(kind) {
  // Else and EndIf take no condition, so whatever stands in their Arg1 is not read.
  if (kind == BranchKind::If || kind == BranchKind::ElseIf) {
    const std::string_view text = row.Cell("Arg1");
    if (engine::TrimBlanks(text).empty()) {
      row.ReportError(fmt::format("{} needs a condition in Arg1", kind == BranchKind::If ? "If" : "ElseIf"));
    } else {
      condition_ = ParseCondition(row, "Arg1", "condition", text);
    }
  }
}

const Expression& BranchCommand::Condition() const {
  return OrEmpty(Row().File().Expressions().ExpressionAt(condition_));
}

// A story holds its Param and branch rows by the ten thousand: each is kept to a few words.
static_assert(sizeof(void*) != 8 || (sizeof(BranchCommand) <= 32 && sizeof(ParamCommand) <= 24));

bool BranchCommand::Holds(AdvEngine& engine) const { return Test(Row(), "Arg1", Condition(), engine); }

// The If does the choosing: it walks its chain through next_ and sends the player into the first
// branch that holds, or past the EndIf. With If at row 10, ElseIf at 13, Else at 16 and EndIf at
// 18, afterEnd_ is 19. A true If runs rows 11 and 12, then meets row 13, which sends the player to
// 19. A false If with a true ElseIf goes on at row 14.
void BranchCommand::DoCommand(AdvEngine& engine) {
  if (!linked_) return;  // a stray ElseIf/Else/EndIf, reported at load
  ScenarioPlayer& player = engine.Player();
  switch (kind_) {
    case BranchKind::If: {
      uint32_t at = 0;  // the row of the member being tested, once past the If
      // Members are found by row, a word where a pointer would take two; none is at row 0.
      for (const BranchCommand* b = this; b;) {
        if (b->kind_ == BranchKind::Else || b->Holds(engine)) {
          // The player goes to the row after the member, since the member's own DoCommand would
          // leave the chain. When the If itself holds, the next row already is its branch and no
          // move is needed.
          if (b != this) player.ContinueAtRow(at + 1);
          return;
        }
        // A next_ of 0 ends the chain. Row 0 is free for this, as a linked ElseIf or Else has an
        // If before it.
        at = b->next_;
        b = at ? static_cast<const BranchCommand*>(player.CommandAt(at)) : nullptr;
      }
      player.ContinueAtRow(afterEnd_);
      return;
    }
    case BranchKind::ElseIf:
    case BranchKind::Else:
      // Reached by running off the end of the branch before it.
      player.ContinueAtRow(afterEnd_);
      return;
    case BranchKind::EndIf: return;
  }
}

JumpCommand::JumpCommand(const ScenarioRow& row) : CommandBase(row, CommandKind::Jump), label_(row.ReadLabel("Arg1")) {
  if (row.IsEmpty("Arg1")) row.ReportError("Jump needs a label such as *Start in Arg1");
}

void JumpCommand::DoCommand(AdvEngine& engine) {
  // Without a label the scenario simply goes on to the next row.
  if (!label_.empty()) engine.JumpScenario(label_);
}

std::vector<std::string> JumpCommand::GetJumpLabels() const {
  if (label_.empty()) return {};
  return {label_};
}

WaitCommand::WaitCommand(const ScenarioRow& row) : CommandBase(row, CommandKind::Wait), seconds_(row.ReadFloat("Arg1", 0.0f)) {
  if (seconds_ < 0) {
    row.ReportError(fmt::format("Wait of {} seconds; waiting none", seconds_));
    seconds_ = 0;
  }
}

// The deadline is set anew on each run, because the command outlives the run: a row reached again
// after a jump waits its full time.
void WaitCommand::DoCommand(AdvEngine& engine) { until_ = engine.Player().Time() + seconds_; }

bool WaitCommand::IsWaiting(const AdvEngine& engine) const {
  // Skipping ends the wait at once, even one that has already begun.
  const ScenarioPlayer& player = engine.Player();
  // A little slack: ten frames of 0.1 s must end a 1-second wait.
  return !player.IsSkipping() && player.Time() + 1e-9 < until_;
}

void EndCommand::DoCommand(AdvEngine& engine) { engine.Player().EndScenario(); }

SendMessageCommand::SendMessageCommand(const ScenarioRow& row)
    : CommandBase(row, CommandKind::SendMessage), object_(row.ReadString("Arg1")), method_(row.ReadString("Arg2")), argument_(row.ReadString("Arg3")) {
  if (object_.empty() || method_.empty()) row.ReportError("SendMessage needs an object name (Arg1) and a method (Arg2)");
}

void SendMessageCommand::DoCommand(AdvEngine&) {
  engine::Engine* game = engine::Engine::Current();
  // Missing names were reported by the constructor, so they are not reported again on each run.
  if (!game || object_.empty() || method_.empty()) return;
  if (!game->SendMessage(object_, method_, argument_))
    engine::Log::Warning("SendMessage", fmt::format("{}: nothing on '{}' answers {}", Row().Where(), object_, method_));
}

// Goes once over the commands in row order and joins choices into runs and branches into chains.
// rowCommands has to match scenario.Rows() index for index, since next_ and afterEnd_ hold row
// numbers. It expects newly made commands, as it sets linked_ but never clears it.
void LinkEngineCommands(std::span<const CommandStore::Handle> rowCommands, const CommandStore& store,
                        const Scenario& scenario,
                        const std::function<void(const ScenarioRow&, std::string_view)>& report) {
  const auto& rows = scenario.Rows();
  const size_t count = rowCommands.size();
  // The extra place takes a label that stands after the last row, whose row number equals count.
  std::vector<bool> labelRows(count + 1);
  for (const auto& label : scenario.Labels())
    if (label.row < labelRows.size()) labelRows[label.row] = true;
  // A row may have no command yet, as a text row has none until it runs; null matches no kind.
  const auto is = [&](const CommandBase* command, CommandKind kind) { return command && command->Kind() == kind; };

  // The members of every open chain, the innermost last: a story has an If every few rows, and
  // one list for all of them allocates nothing once it has grown.
  std::vector<BranchCommand*> members;
  struct Chain {
    size_t first = 0;  // its If's place in `members`
    bool hasElse = false;
  };
  std::vector<Chain> open;
  // Tells the chain's members where to go on and drops them from the list. It takes everything
  // from the chain's first member to the end, so it fits the innermost chain, or the outermost one
  // when all of them end together.
  const auto end = [&](const Chain& chain, size_t afterEnd) {
    for (size_t k = chain.first; k < members.size(); ++k) members[k]->afterEnd_ = static_cast<uint32_t>(afterEnd);
    members.resize(chain.first);
  };
  // An If left open at the end of its file ends with the file.
  const auto closeFile = [&](size_t fileEnd) {
    if (open.empty()) return;
    for (const Chain& chain : open)
      report(members[chain.first]->Row(), "If without EndIf; its branches end with the file");
    end(open.front(), fileEnd);  // the outermost chain's members and every one inside it
    open.clear();
  };

  for (size_t i = 0; i < count; ++i) {
    // Row i is the first row of the next file, so it is where chains left open in the previous
    // file go on. Chains do not cross files.
    if (i > 0 && &rows[i].File() != &rows[i - 1].File()) closeFile(i);
    CommandBase* command = store.At(rowCommands[i]);
    if (is(command, CommandKind::Choice)) {
      // A run goes on while the next row is a choice in the same file with no label on it. With
      // choices at rows 4, 5 and 6 and a label at 6, row 5 closes the first run and row 6 belongs
      // to a second.
      const bool continues = i + 1 < count && &rows[i + 1].File() == &rows[i].File() && !labelRows[i + 1] &&
                             is(store.At(rowCommands[i + 1]), CommandKind::Choice);
      static_cast<ChoiceCommand*>(command)->SetClosesRun(!continues);
      continue;
    }
    if (!is(command, CommandKind::Branch)) continue;
    auto* branch = static_cast<BranchCommand*>(command);
    // Kind() on a BranchCommand gives its BranchKind and hides the CommandKind that the base class
    // returns.
    switch (branch->Kind()) {
      case BranchKind::If:
        branch->linked_ = true;
        // The chain is opened before its If is added, so that members.size() is the place the If
        // is about to take.
        open.push_back(Chain{members.size(), false});
        members.push_back(branch);
        break;
      case BranchKind::ElseIf:
      case BranchKind::Else: {
        const bool isElse = branch->Kind() == BranchKind::Else;
        const char* name = isElse ? "Else" : "ElseIf";
        if (open.empty()) {
          report(branch->Row(), fmt::format("{} without If; ignored", name));
          break;
        }
        Chain& chain = open.back();
        // A member after Else stays unlinked and does nothing when it runs, so the rows below it
        // run as part of the Else branch.
        if (chain.hasElse) {
          report(branch->Row(), fmt::format("{} after Else; ignored", name));
          break;
        }
        // The last member belongs to this chain, since nested chains were cut off at their EndIf.
        // With Ifs at rows 3 and 5, EndIf at 7, Else at 9 and EndIf at 11, row 7 drops the inner
        // If, row 9 becomes next_ of the If at 3, and row 11 gives both of those an afterEnd_ of
        // 12.
        members.back()->next_ = static_cast<uint32_t>(i);
        members.push_back(branch);
        chain.hasElse = isElse;
        branch->linked_ = true;
        break;
      }
      case BranchKind::EndIf:
        if (open.empty()) {
          report(branch->Row(), "EndIf without If; ignored");
          break;
        }
        // The EndIf is linked but does not become a member, so a chain's walk never arrives at it;
        // players pass through it to the row after.
        branch->linked_ = true;
        end(open.back(), i + 1);
        open.pop_back();
        break;
    }
  }
  // The last file has no following row to trigger the close, so its open chains are ended here,
  // past the last row.
  closeFile(count);
}

}  // namespace story
