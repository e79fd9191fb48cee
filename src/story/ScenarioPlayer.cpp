/*
 * Turns a scenario's rows into commands once, in Load, and then walks them frame by frame. Update
 * first ticks the text page, then runs steps from the current row and step index until one waits
 * or play ends. Commands act back on the player through its engine: they show pages, gather
 * choices or request jumps, and the step loop picks up the result. Starting, stopping and ending
 * go through Reset, whose generation counter tells a running loop that its position was replaced.
 * Commands refer to rows held by the scenario, so commands must be dropped before it.
 */
#include "story/ScenarioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/NearestName.h"
#include "story/AdvEngine.h"
#include "story/Command.h"
#include "story/EngineCommands.h"

namespace story {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, and the mask keeps the top two bits: 0x81 gives
// 0x80 and is a continuation, while the lead byte 0xE3 gives 0xC0 and is not.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that begin a character, so "aé", three bytes long, gives 2.
int CountCharacters(std::string_view text) {
  int n = 0;
  for (char c : text) n += IsContinuation(c) ? 0 : 1;
  return n;
}

constexpr engine::Logger kLog{"Scenario"};

// What to tell a writer about a command name nothing builds: the game command it differs from
// only in letter case (game commands keep theirs, the engine's do not), or the nearest name
// within a few typing mistakes.
std::string UnknownCommandHint(std::string_view name, const std::vector<std::string>& gameNames) {
  for (const std::string& known : gameNames) {
    if (known.size() == name.size() && engine::EditDistance(known, name) == 0) {
      return fmt::format(" (did you mean {}? game commands are written in their exact letter case)", known);
    }
  }
  // A copy, because the caller keeps its list for later unknown rows and the engine's names must
  // not pile up in it.
  std::vector<std::string> names = gameNames;
  for (std::string& known : EngineCommandNames()) names.push_back(std::move(known));
  const auto nearest = engine::NearestName(name, names);
  return nearest ? fmt::format(" (did you mean {}?)", *nearest) : std::string();
}

// Bytes from 0x80 up are accepted undecoded, so names in any script pass. Braces are not, which is
// what makes FillParameters stop at the end of a reference.
bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '[' || c == ']' || c >= 0x80;
}

}  // namespace

// Cuts only in front of a byte that begins a character, so a multi-byte character is never split.
// With "aéb" and revealedCount 2, the cut falls at byte 3, in front of the b, and gives "aé".
std::string TextPage::RevealedText() const {
  if (revealedCount >= characterCount) return text;
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(text[i])) {
      if (seen == revealedCount) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

// Shared, so that a subscription can hold it weakly and outlive the player. Each handler is shared
// too: a round in progress works on a copy of the entries, and a handler that removes itself must
// stay alive until its call returns.
struct ScenarioPlayer::PageHandlers {
  struct Entry {
    int id;
    std::shared_ptr<std::function<void(const TextPage&)>> handler;
  };
  std::vector<Entry> entries;
  int nextId = 1;
};

ScenarioPlayer::ScenarioPlayer(AdvEngine& engine)
    : engine_(engine), scenario_(std::make_unique<Scenario>()), commands_(std::make_unique<CommandStore>()),
      pageHandlers_(std::make_shared<PageHandlers>()) {}

// The open run's work may reach into its command: end it while the command is still whole.
ScenarioPlayer::~ScenarioPlayer() {
  LeaveRow();
  text_.reset();
  commands_.reset();
}

void ScenarioPlayer::ReportLoad(const ScenarioRow& row, std::string_view message) {
  row.ReportError(message);
}

void ScenarioPlayer::Load(Scenario scenario) {
  if (inUpdate_) {
    // The running command belongs to the scenario that would be dropped.
    kLog.Error("cannot load a scenario from inside a command; ignored");
    return;
  }
  // Must run while the old scenario is still in place, since it ends that scenario's open run. It
  // also hides the page, so PageRow no longer hands out a pointer to a row about to be destroyed.
  Reset(PlayState::Idle);
  // Commands refer to their rows: drop them before the rows they point into.
  steps_.clear();
  textRows_.clear();
  text_.reset();
  extraSteps_.clear();
  extraSteps_.shrink_to_fit();
  commands_->Clear();
  scenario_ = std::make_unique<Scenario>(std::move(scenario));
  // Assigned, not appended, so reports of the previous scenario go. The collector below lives
  // until Load returns and so covers the linking and checking passes too.
  loadErrors_ = scenario_->Diagnostics();
  // Commands report what their rows hold wrong while they are built; collect it for the host
  // and the content check.
  const Scenario::Collecting collecting(*scenario_, loadErrors_);

  const auto& rows = scenario_->Rows();
  // A word per row names its command in the store; the load reads the commands through it too,
  // since a story's rows are many and a second table of pointers would be as many pages again.
  steps_.assign(rows.size(), 0);
  textRows_.assign(rows.size(), false);
  const CommandStore& store = *commands_;
  const auto commandOf = [&](size_t i) { return store.At(steps_[i]); };
  std::optional<std::vector<std::string>> gameNames;  // asked for at the first unknown command
  const CustomCommandHook& hook = engine_.CommandHook();
  const bool hooked = hook.Count() > 0;
  CustomCommandHook::Round offers = hook.StartRound();
  std::string name;
  std::unique_ptr<CommandBase> custom;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ScenarioRow& row = rows[i];
    const std::string_view command = row.CommandName();
    CommandStore::Made made;
    if (hooked) {
      name.assign(command);
      offers.Offer(name, row, engine_.DataManager(), custom);
      if (custom) made = commands_->Adopt(std::move(custom));
    }
    // A text row keeps handle 0 and only sets its flag. A text row that the hook took over never
    // gets here, so its own command runs instead.
    if (!made.command && IsTextCommandName(command)) {
      // Most text rows were found to hold nothing to check while the file was read.
      if (!row.IsPlainText()) TextCommand::CheckRow(row);
      textRows_[i] = true;
      continue;
    }
    if (!made.command) made = commands_->MakeEngineCommand(command, row);
    steps_[i] = made.handle;
    // A null command has two causes, and a full store must be told apart here or a correctly
    // written name would be reported as unknown.
    if (!made.command && commands_->IsFull()) {
      row.ReportError("the story has more commands of this kind than the player holds; row skipped");
    } else if (!made.command) {
      // Fetched once per load, however many rows hold unknown names.
      if (!gameNames) gameNames = hook.Names();
      row.ReportError(fmt::format("unknown command '{}'; row skipped{}", command,
                                  UnknownCommandHint(command, *gameNames)),
                      row.CellColumn("Command"));
    }
  }
  // Linking needs the handles of all rows, so it waits until the first pass has filled them.
  LinkEngineCommands(steps_, store, *scenario_,
                     [this](const ScenarioRow& row, std::string_view message) { ReportLoad(row, message); });
  // Each lookup serves twice, first as the following command and then as the current one. The
  // following command is null at the last row and in front of a text row or a row that was not
  // built.
  const CommandBase* next = rows.empty() ? nullptr : commandOf(0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const CommandBase* command = next;
    next = i + 1 < rows.size() ? commandOf(i + 1) : nullptr;
    if (!command) continue;
    for (const std::string& id : command->GetExtraStepIds(next)) {
      if (CommandBase* step = commands_->MakeExtraStep(id, rows[i]).command) {
        // Rows are visited in ascending order, which keeps this list sorted by row; the binary
        // search in ExtraStepsOf depends on that.
        extraSteps_.push_back({static_cast<uint32_t>(i), step});
      } else {
        ReportLoad(rows[i], fmt::format("unknown extra step '{}' of '{}'", id, rows[i].CommandName()));
      }
    }
  }

  ParameterCheck parameters(engine_.Param());
  for (size_t i = 0; i < rows.size(); ++i) {
    const CommandBase* command = commandOf(i);
    if (!command) continue;
    parameters.Report(*command);
    for (const std::string& label : command->GetJumpLabels()) {
      if (label.empty()) continue;  // an unreadable label cell was reported when it was read
      // Reports a bad target before play reaches it. The command is kept, and JumpScenario ignores
      // an unknown label when it runs.
      if (!scenario_->FindLabel(label)) {
        ReportLoad(rows[i], fmt::format("unknown label '*{}'", LabelName(label)));
      }
    }
  }
}

const CommandBase* ScenarioPlayer::CommandAt(size_t row) const {
  if (row >= steps_.size()) return nullptr;
  if (CommandBase* command = commands_->At(steps_[row])) return command;
  return RunningText(row);
}

// There is one text command at a time. It stays until a different text row starts or a new
// scenario is loaded.
CommandBase* ScenarioPlayer::RunningText(size_t row) const {
  return text_ && textRow_ == row ? text_.get() : nullptr;
}

// The caller must have checked that rowIndex_ lies inside steps_. Starting the same text row again
// reuses its command object.
CommandBase* ScenarioPlayer::StartRowCommand() {
  if (CommandBase* command = commands_->At(steps_[rowIndex_])) return command;
  if (!textRows_[rowIndex_]) return nullptr;
  // Made between commands, never while one runs, so no command is destroyed under its own call.
  if (!RunningText(rowIndex_)) {
    text_ = std::make_unique<TextCommand>(scenario_->Rows()[rowIndex_], TextCommand::Checked::AtLoad);
    textRow_ = rowIndex_;
  }
  return text_.get();
}

// With extra steps for rows 2, 2 and 5, row 2 gives the first two entries; row 3 lands on the
// entry of row 5, which does not match, and gives an empty span.
std::span<const ScenarioPlayer::ExtraStep> ScenarioPlayer::ExtraStepsOf(size_t row) const {
  // In row order, and only the rows of commands that hold have any.
  const auto first = std::lower_bound(extraSteps_.begin(), extraSteps_.end(), row,
                                      [](const ExtraStep& e, size_t r) { return e.row < r; });
  auto last = first;
  while (last != extraSteps_.end() && last->row == row) ++last;
  return {first, last};
}

// Called again where the run may already have ended, for instance from FinishStep and then before
// the next Begin, so ending twice has to do no harm.
void ScenarioPlayer::LeaveRow() { scenario_->Run().End(); }

// Puts the play position, page and choices back to their beginnings. The clock, page ids, backlog
// and reading settings are kept, so page ids go on rising across restarts.
void ScenarioPlayer::Reset(PlayState state) {
  LeaveRow();
  state_ = state;
  // RunSteps compares this number around DoCommand to notice that the command moved the position
  // itself.
  ++generation_;
  rowIndex_ = 0;
  stepIndex_ = 0;
  stepStarted_ = false;
  pendingJump_.reset();
  customTrigger_ = false;
  hasPage_ = false;
  pageWaiting_ = false;
  page_ = TextPage{};
  choices_.clear();
  choosing_ = false;
}

// Only sets the position; the steps run in the next Update, or in the loop already under way when
// a command calls this. The backlog is cleared here and not in Reset, so it can still be read
// after the story stops.
void ScenarioPlayer::StartAtRow(size_t row) {
  Reset(PlayState::Playing);
  backlog_.clear();
  // Set after Reset, which puts it back to 0.
  rowIndex_ = row;
}

bool ScenarioPlayer::StartAt(std::string_view label) {
  if (LabelName(label).empty()) {
    StartAtRow(0);
    return true;
  }
  const auto row = scenario_->FindLabel(label);
  // Returns before anything is changed, so whatever is playing goes on.
  if (!row) {
    kLog.Error(fmt::format("cannot start at unknown label '*{}'", LabelName(label)));
    return false;
  }
  StartAtRow(*row);
  return true;
}

namespace {

// The row of the block [start, end) that carries the fingerprint's row: the one whose
// neighbours agree best, then the one nearest to the saved offset.
std::optional<size_t> FindFingerprint(const Scenario& scenario, size_t start, size_t end, int offset,
                                      const RowFingerprint& wanted) {
  std::optional<size_t> best;
  // Scores run from 0 to 2, so starting at -1 lets a matching row win even when neither neighbour
  // agrees.
  int bestScore = -1;
  int64_t bestDistance = 0;
  for (size_t row = start; row < end; ++row) {
    const RowFingerprint here = scenario.FingerprintOf(row);
    if (here.row != wanted.row) continue;
    const int score = (here.before == wanted.before ? 1 : 0) + (here.after == wanted.after ? 1 : 0);
    // Made signed before the subtraction, which would otherwise wrap for rows ahead of the offset.
    // With start 10, offset 4 and equal scores at rows 12 and 15, the distances are 2 and 1, and
    // row 15 is taken.
    const int64_t distance = std::abs(static_cast<int64_t>(row - start) - offset);
    if (score > bestScore || (score == bestScore && distance < bestDistance)) {
      best = row;
      bestScore = score;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

bool ScenarioPlayer::ResumeAt(const Position& position) {
  const std::string_view name = LabelName(position.label);
  // The search range [start, end) is the label's section; for a position without a label it is the
  // rows in front of the first label, or the whole scenario when it has none.
  size_t start = 0;
  size_t end = scenario_->Rows().size();
  if (!name.empty()) {
    const auto row = scenario_->FindLabel(name);
    if (!row) {
      kLog.Error(fmt::format("cannot resume at '*{}' + {}: the label is gone", name, position.offset));
      return false;
    }
    start = *row;
    end = scenario_->SectionEnd(*scenario_->LabelBefore(start));
  } else if (!scenario_->Labels().empty()) {
    end = scenario_->Labels().front().row;
  }
  if (position.fingerprint) {
    if (const auto found = FindFingerprint(*scenario_, start, end, position.offset, *position.fingerprint)) {
      if (*found - start != static_cast<size_t>(position.offset))
        kLog.Info(fmt::format("the scene at '*{}' changed since the save; its row is now + {} (was + {})", name,
                              *found - start, position.offset));
      StartAtRow(*found);
      return true;
    }
    kLog.Warning(fmt::format(
        "the scene at '*{}' changed since the save: its row (+ {}) is not found; resuming by the offset", name,
        position.offset));
  }
  // The sign is tested before the cast, which would turn a negative offset into a huge one. With
  // start 10 and end 14, offset 3 resumes at row 13, while offset 4 falls outside and resumes at
  // row 10.
  if (position.offset < 0 || start + static_cast<size_t>(position.offset) >= end) {
    kLog.Warning(fmt::format("resume position '*{}' + {} no longer exists in the scenario; starting at the label",
                             name, position.offset));
    StartAtRow(start);
    return true;
  }
  StartAtRow(start + static_cast<size_t>(position.offset));
  return true;
}

void ScenarioPlayer::Stop() { Reset(PlayState::Stopped); }

// The row index is put past the last row after Reset has zeroed it, so the current position reads
// as the end and carries no fingerprint. A step loop under way sees the new state and leaves.
void ScenarioPlayer::EndScenario() {
  Reset(PlayState::Ended);
  rowIndex_ = scenario_->Rows().size();
}

Position ScenarioPlayer::CurrentPosition() const {
  // While options are gathered or shown, a resume must replay the whole run of Choice rows.
  const size_t row = !choices_.empty() ? choiceRunStart_ : rowIndex_;
  // For a label at row 10, a choice run begun at row 12 and play now at row 14, the saved offset
  // is 2.
  const ScenarioLabel* label = scenario_->LabelBefore(row);
  Position position = label ? Position{label->name, static_cast<int>(row - label->row)}
                            : Position{"", static_cast<int>(row)};
  if (row < scenario_->Rows().size()) position.fingerprint = scenario_->FingerprintOf(row);
  return position;
}

std::string ScenarioPlayer::CurrentWhere() const {
  const auto& rows = scenario_->Rows();
  return rowIndex_ < rows.size() ? rows[rowIndex_].Where() : std::string("end");
}

void ScenarioPlayer::JumpScenario(std::string label) {
  const auto row = scenario_->FindLabel(label);
  if (!row) {
    kLog.Error(fmt::format("{}: jump to unknown label '*{}' ignored; {}", CurrentWhere(), LabelName(label),
                           state_ == PlayState::Playing ? "the story goes on past this row" : "nothing starts"));
    return;
  }
  if (state_ != PlayState::Playing) {
    StartAtRow(*row);
    return;
  }
  // Only recorded: the running command finishes its DoCommand first, and FinishStep takes the
  // jump. A later request replaces an earlier one.
  pendingJump_ = *row;
}

// Unlike JumpScenario this only records the row, even when nothing plays, and does not check it. A
// row past the last one makes RunSteps end the scenario.
void ScenarioPlayer::ContinueAtRow(size_t row) { pendingJump_ = row; }

CommandBase* ScenarioPlayer::CurrentStep() const {
  if (rowIndex_ >= steps_.size()) return nullptr;
  if (stepIndex_ == 0) {
    if (CommandBase* command = commands_->At(steps_[rowIndex_])) return command;
    return RunningText(rowIndex_);
  }
  const auto extra = ExtraStepsOf(rowIndex_);
  // Extra steps count from 1: with two of them, index 1 is extra[0], index 2 is extra[1] and index
  // 3 gives null.
  return stepIndex_ <= extra.size() ? extra[stepIndex_ - 1].step : nullptr;
}

void ScenarioPlayer::Update(double deltaSeconds) {
  // A nested call would run the step loop again in the middle of the command it is running.
  if (inUpdate_) {
    kLog.Error("Update called from inside a command; ignored");
    return;
  }
  // Written as a negation so that NaN fails it as well. Such a frame still runs its steps, with no
  // time passed.
  if (!(deltaSeconds > 0) || !std::isfinite(deltaSeconds)) deltaSeconds = 0;
  time_ += deltaSeconds;
  inUpdate_ = true;
  // Ticked before the steps, so a page released in this frame lets its command finish in the same
  // Update. A page shown by a step starts typing in the next one.
  TickPage(deltaSeconds);
  RunSteps();
  inUpdate_ = false;
}

void ScenarioPlayer::LateUpdate() { customTrigger_ = false; }

// Each turn starts a step if needed, tests its wait and finishes it. stepStarted_ survives between
// frames, so a waiting step is only tested again and its DoCommand does not run twice.
void ScenarioPlayer::RunSteps() {
  int started = 0;
  while (state_ == PlayState::Playing) {
    if (!stepStarted_) {
      if (rowIndex_ >= steps_.size()) {
        Reset(PlayState::Ended);
        rowIndex_ = steps_.size();
        break;
      }
      CommandBase* step = stepIndex_ == 0 ? StartRowCommand() : CurrentStep();
      if (!step) {  // a row whose command could not be built (reported at load)
        // Skipped rows do not count towards the step limit; they cannot loop, since each one moves
        // the row forward.
        ++rowIndex_;
        stepIndex_ = 0;
        continue;
      }
      // Counts the steps started in this Update. Step 10001 stops the story before its DoCommand
      // runs, so a jump loop without a wait cannot freeze the frame.
      if (++started > kMaxStepsPerFrame) {
        kLog.Error(fmt::format("{}: more than {} commands in one frame, the scenario loops without waiting; stopped",
                               step->Row().Where(), kMaxStepsPerFrame));
        Reset(PlayState::Stopped);
        break;
      }
      // Set before the call, because a command that resets the position clears it, and setting it
      // afterwards would mark the new step as already started.
      stepStarted_ = true;
      // Only the row's own command opens a run. Its extra steps share it, so work the command left
      // going lasts until the row is left.
      if (stepIndex_ == 0) {
        LeaveRow();
        scenario_->Run().Begin(scenario_->Rows()[rowIndex_]);
      }
      const uint64_t generation = generation_;
      try {
        step->DoCommand(engine_);
      } catch (const std::exception& e) {
        // A failed command does not stop the story: the step goes on to its wait test like any
        // other.
        step->Row().ReportError(fmt::format("'{}' failed: {}", step->Row().CommandName(), e.what()));
      } catch (...) {
        step->Row().ReportError(fmt::format("'{}' failed", step->Row().CommandName()));
      }
      // The command started, resumed, ended or stopped the scenario: carry on from there.
      if (generation != generation_) continue;
    }
    // JumpEndsWait is asked only while the step waits, because it closes the page wait and the
    // choices as a side effect.
    if (CurrentStep()->IsWaiting(engine_) && !JumpEndsWait()) break;
    FinishStep();
  }
}

// A null step casts to null and gives false. stepStarted_ keeps a wait step that is merely next in
// line from counting.
bool ScenarioPlayer::IsHeldByCommand() const {
  return state_ == PlayState::Playing && stepStarted_ && dynamic_cast<const WaitCustomStep*>(CurrentStep());
}

bool ScenarioPlayer::JumpEndsWait() {
  // A command holding for the trigger releases itself: its jump waits for the raise. Any other
  // wait (a page, a timed wait, open choices) is left at once.
  if (!pendingJump_ || CurrentStep()->Kind() == CommandKind::WaitCustom) return false;
  pageWaiting_ = false;
  CloseSelections();
  return true;
}

void ScenarioPlayer::FinishStep() {
  customTrigger_ = false;
  stepStarted_ = false;
  // A jump drops the row's remaining extra steps.
  if (pendingJump_) {
    LeaveRow();
    rowIndex_ = *pendingJump_;
    stepIndex_ = 0;
    pendingJump_.reset();
    return;
  }
  // A row without extra steps is left at once, as 1 > 0. With two, the index goes through 1 and 2
  // and the row is left at 3.
  if (++stepIndex_ > ExtraStepsOf(rowIndex_).size()) {
    LeaveRow();
    ++rowIndex_;
    stepIndex_ = 0;
  }
}

// A command keeps the returned id and tests it while it waits. A newer page changes pageId_, so
// the older id stops counting as waiting.
uint64_t ScenarioPlayer::ShowPage(const ScenarioRow& row, std::string_view speaker, std::string_view text,
                                  bool savePoint) {
  page_ = TextPage{};
  page_.speaker = std::string(speaker);
  page_.speakerName =
      speaker.empty() ? std::string() : FillParameters(row, engine_.DataManager().CharacterName(page_.speaker));
  page_.text = FillParameters(row, text);
  // Counted after the references are filled in, since the values change the length.
  page_.characterCount = CountCharacters(page_.text);
  page_.savePoint = savePoint;
  hasPage_ = true;
  pageWaiting_ = true;
  pageFinishedSent_ = false;
  typingProgress_ = 0;
  autoElapsed_ = 0;
  // Kept in a local because RevealAll below may run a handler that shows another page, which moves
  // pageId_ on.
  const uint64_t id = ++pageId_;
  pageRow_ = &row;
  backlog_.push_back(BacklogEntry{page_.speaker, page_.speakerName, page_.text});
  while (backlog_.size() > backlogCapacity_) backlog_.pop_front();
  // Comes last, so handlers find the page, its row and the backlog entry in place.
  if (typingSpeed_ <= 0 || skip_ || page_.characterCount == 0) RevealAll();
  return id;
}

void ScenarioPlayer::RevealAll() {
  page_.revealedCount = page_.characterCount;
  if (pageFinishedSent_) return;
  // Set before the handlers run, so each page is announced once even if a handler leads back here.
  pageFinishedSent_ = true;
  const TextPage finished = page_;  // a handler may show the next page
  // Iterates over a copy, because a handler may add or remove handlers. One removed during the
  // round is still called in it; one added waits for the next page.
  const auto entries = pageHandlers_->entries;
  for (const auto& entry : entries) {
    try {
      (*entry.handler)(finished);
    } catch (const std::exception& e) {
      kLog.Error(fmt::format("page handler failed: {}", e.what()));
    }
  }
}

void ScenarioPlayer::TickPage(double deltaSeconds) {
  if (!IsPageWaiting()) return;
  if (!page_.IsComplete()) {
    if (skip_) {
      RevealAll();
      pageWaiting_ = false;
      return;
    }
    typingProgress_ += deltaSeconds * typingSpeed_;
    // The small margin absorbs rounding: ten frames of 0.1 s at one character per second add up to
    // just under 1, and a bare floor would show nothing yet.
    const double reveal = std::floor(typingProgress_ + 1e-9);
    // Compared as a double before the cast, so a progress too large for an int is never converted.
    page_.revealedCount = reveal >= page_.characterCount ? page_.characterCount : static_cast<int>(reveal);
    // The automatic-advance delay counts from the frame after the page completes.
    if (page_.IsComplete()) RevealAll();
    return;
  }
  if (skip_) {
    pageWaiting_ = false;
    return;
  }
  // Time adds up only while automatic advance is on, so switching it on at a page that is already
  // complete starts the delay from there.
  if (autoAdvance_) {
    autoElapsed_ += deltaSeconds;
    if (autoElapsed_ + 1e-9 >= autoDelay_) pageWaiting_ = false;
  }
}

void ScenarioPlayer::Advance() {
  if (!IsPageWaiting()) return;
  if (!page_.IsComplete()) {
    RevealAll();
    return;
  }
  // Only lifts the wait; the command that showed the page notices in the next Update.
  pageWaiting_ = false;
}

void ScenarioPlayer::SetTypingSpeed(double charactersPerSecond) {
  // Zero, negative, NaN and infinite speeds all become 0, which ShowPage takes as showing the page
  // at once.
  typingSpeed_ = std::isfinite(charactersPerSecond) && charactersPerSecond > 0 ? charactersPerSecond : 0;
}

engine::Subscription ScenarioPlayer::AddPageFinishedHandler(std::function<void(const TextPage&)> handler) {
  const int id = pageHandlers_->nextId++;
  pageHandlers_->entries.push_back({id, std::make_shared<std::function<void(const TextPage&)>>(std::move(handler))});
  // Weak, so a subscription released after the player is gone finds nothing and does nothing.
  std::weak_ptr<PageHandlers> weak = pageHandlers_;
  return engine::Subscription([weak, id] {
    if (auto handlers = weak.lock()) {
      std::erase_if(handlers->entries, [id](const PageHandlers::Entry& e) { return e.id == id; });
    }
  });
}

void ScenarioPlayer::SetBacklogCapacity(size_t capacity) {
  backlogCapacity_ = capacity;
  while (backlog_.size() > backlogCapacity_) backlog_.pop_front();
}

void ScenarioPlayer::AddChoice(const ScenarioRow& row, std::string_view text, std::string label, std::string item) {
  // Remembers the row of the first option only: for options on rows 5, 6 and 7 it stays 5, and
  // CurrentPosition reports that row.
  if (choices_.empty()) choiceRunStart_ = rowIndex_;
  choices_.push_back(ChoiceOption{FillParameters(row, text), std::move(label), std::move(item)});
}

bool ScenarioPlayer::OpenChoices(const ScenarioRow&) {
  if (choices_.empty()) return false;
  choosing_ = true;
  return true;
}

bool ScenarioPlayer::Select(size_t index) {
  if (!choosing_ || index >= choices_.size()) {
    kLog.Warning(fmt::format("no choice {} to pick ({} shown)", index, choosing_ ? choices_.size() : 0));
    return false;
  }
  // Copied out, because CloseSelections destroys the option that holds it.
  const std::string label = choices_[index].label;
  CloseSelections();
  if (!label.empty()) JumpScenario(label);
  return true;
}

void ScenarioPlayer::CloseSelections() {
  // With the options gone, CurrentPosition reports the current row again and no longer the start
  // of the choice run.
  choices_.clear();
  choosing_ = false;
}

// Copies the text in one pass, replacing references as it goes: with gold at 5, "{{a}} {gold}"
// becomes "{a} 5".
std::string ScenarioPlayer::FillParameters(const ScenarioRow& row, std::string_view text) const {
  if (text.find('{') == std::string_view::npos && text.find('}') == std::string_view::npos) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Doubled braces are tested first, so "{{a}}" is not read as a reference to a.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    size_t close = i + 1;
    while (close < text.size() && IsNameByte(static_cast<unsigned char>(text[close]))) ++close;
    // Unclosed, empty or badly named references land here, such as "{}" or "{a b}". Only the brace
    // is copied, and the scan goes on right behind it.
    if (close >= text.size() || text[close] != '}' || close == i + 1) {
      out += c;  // not a reference: keep the brace as written
      continue;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    const auto value = engine_.Param().TryGet(name);
    if (value) {
      // The value goes straight to the output and is not scanned, so braces inside it are shown as
      // they are.
      out += value->ToString();
    } else {
      row.ReportWarning(fmt::format("unknown parameter '{}' in text; shown as written", name));
      out.append(text.substr(i, close - i + 1));
    }
    // Stops on the closing brace; the loop's increment then steps past it.
    i = close;
  }
  return out;
}

}  // namespace story
