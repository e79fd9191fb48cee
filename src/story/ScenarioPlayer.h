#pragma once
// Plays a loaded scenario row by row. The host calls Update in the frame's update phase and
// LateUpdate in its late phase; input, button handlers and callbacks come before Update, so
// whatever they do (advance a page, pick a choice, raise the custom trigger) is seen by the
// same frame's Update.
//
// Each row is processed as steps: its command, then the extra steps the command lists. A step
// runs DoCommand; while its wait condition holds the player stops and tests it again in the
// next frame's Update; then it lowers the custom trigger and moves to the next step, or takes
// the jump requested meanwhile. A raise of the trigger inside DoCommand is therefore undone
// before a following wait step starts.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Subscription.h"
#include "story/Scenario.h"

namespace story {

class AdvEngine;
class CommandBase;
class CommandStore;
class TextCommand;

// A place in the scenario that survives edits that do not touch its label: the label before
// the row and the number of rows (comments and blank rows not counted) between them. The
// label is empty for rows before the first label. The fingerprint (absent in old saves) finds
// the row again when rows were added, removed or changed between the label and it.
struct Position {
  std::string label;
  int offset = 0;
  std::optional<RowFingerprint> fingerprint;
  // The same place: the fingerprint only helps to find it again.
  friend bool operator==(const Position& a, const Position& b) {
    return a.label == b.label && a.offset == b.offset;
  }
};

struct TextPage {
  std::string speaker;      // the speaker key as written (Arg1)
  std::string speakerName;  // the name shown for it
  std::string text;         // with {Parameter} references filled in
  int characterCount = 0;   // UTF-8 characters, not bytes
  int revealedCount = 0;
  bool savePoint = true;

  bool IsComplete() const { return revealedCount >= characterCount; }
  // The first revealedCount characters.
  std::string RevealedText() const;
};

struct BacklogEntry {
  std::string speaker;
  std::string speakerName;
  std::string text;
};

struct ChoiceOption {
  std::string text;
  std::string label;  // empty: go on after the choices
  std::string item;   // the template of the option's button; empty: a plain one
  friend bool operator==(const ChoiceOption&, const ChoiceOption&) = default;
};

enum class PlayState { Idle, Playing, Ended, Stopped };
enum class SkipMode { Off, On };
enum class AutoAdvance { Off, On };

class ScenarioPlayer {
 public:
  static constexpr int kMaxStepsPerFrame = 10000;

  explicit ScenarioPlayer(AdvEngine& engine);
  ~ScenarioPlayer();
  ScenarioPlayer(const ScenarioPlayer&) = delete;
  ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

  // Builds every row's command (the custom-command hook first, then the engine's own) and
  // reports unknown commands, broken If chains and unknown jump labels with file and line.
  // Whatever played before stops.
  void Load(Scenario scenario);
  const Scenario& GetScenario() const { return *scenario_; }
  // Everything reading the files and building the commands reported (also logged).
  const engine::Diagnostics& LoadErrors() const { return loadErrors_; }
  // The row's command; null where none could be built, and for the engine's text rows, whose
  // command is made when the row runs, unless the row runs now.
  const CommandBase* CommandAt(size_t row) const;

  // Starts at a label ("Start" or "*Start"; empty for the first row) at once, dropping the
  // current page, choices and any pending wait. False (logged) for an unknown label.
  bool StartAt(std::string_view label);
  // Starts at a saved position. With a fingerprint, the row is looked for within the label's
  // rows (the match nearest to the offset when several match); when it is not found the scene
  // changed, which is logged, and the offset counts. When the label still exists but has fewer
  // rows than the offset, starts at the label with a warning; false (logged) when the label is
  // gone.
  bool ResumeAt(const Position& position);
  void Stop();

  // The frame's update phase: reveals text, then runs steps until one waits.
  void Update(double deltaSeconds);
  // The frame's late phase: lowers the custom trigger, every frame.
  void LateUpdate();

  PlayState State() const { return state_; }
  bool IsPlaying() const { return state_ == PlayState::Playing; }
  bool IsEnded() const { return state_ == PlayState::Ended; }
  Position CurrentPosition() const;
  // Game seconds passed through Update since the player was made.
  double Time() const { return time_; }

  // A command holds the story until the custom trigger is raised (its dialog, advert or
  // animation is under way).
  bool IsHeldByCommand() const;

  void RaiseCustomTrigger() { customTrigger_ = true; }
  bool IsCustomTriggerRaised() const { return customTrigger_; }
  // Continues at the label in this frame's update; a step waiting for the custom trigger is
  // left only once it has been raised. Unknown label: logged, nothing happens. When nothing
  // plays, starts there.
  void JumpScenario(std::string label);
  // The same for a row index, for the engine's flow commands.
  void ContinueAtRow(size_t row);
  void EndScenario();

  // Text pages.
  const TextPage* CurrentPage() const { return hasPage_ ? &page_ : nullptr; }
  bool IsTyping() const { return hasPage_ && pageWaiting_ && !page_.IsComplete(); }
  bool IsPageWaiting() const { return hasPage_ && pageWaiting_; }
  // While typing: reveals the whole page. When complete: lets the scenario go on.
  void Advance();
  // Characters per second; 0 reveals a page at once.
  void SetTypingSpeed(double charactersPerSecond);
  double TypingSpeed() const { return typingSpeed_; }
  // Skip: pages complete at once and advance in the next frame; waits end at once.
  void SetSkip(SkipMode mode) { skip_ = mode == SkipMode::On; }
  bool IsSkipping() const { return skip_; }
  // Automatic advance: a complete page advances after the delay.
  void SetAutoAdvance(AutoAdvance mode) { autoAdvance_ = mode == AutoAdvance::On; }
  bool IsAutoAdvance() const { return autoAdvance_; }
  void SetAutoAdvanceDelay(double seconds) { autoDelay_ = seconds > 0 ? seconds : 0; }
  double AutoAdvanceDelay() const { return autoDelay_; }
  // Runs whenever a page's text has been revealed in full, with the page (and its save-point
  // flag).
  engine::Subscription AddPageFinishedHandler(std::function<void(const TextPage&)> handler);
  // Pages shown, oldest first, at most BacklogCapacity of them.
  const std::deque<BacklogEntry>& Backlog() const { return backlog_; }
  void SetBacklogCapacity(size_t capacity);
  size_t BacklogCapacity() const { return backlogCapacity_; }

  // Choices.
  const std::vector<ChoiceOption>& Choices() const { return choices_; }
  bool IsChoosing() const { return choosing_; }
  // Picks an option of the open choices; false (logged) when there is no such option.
  bool Select(size_t index);
  // Closes the choices display and removes its options; a choice waiting for a pick lets the
  // scenario go on after it.
  void CloseSelections();

  // For commands: show a page and get its id; test whether that page still waits.
  uint64_t ShowPage(const ScenarioRow& row, std::string_view speaker, std::string_view text, bool savePoint);
  bool IsPageWaiting(uint64_t page) const { return page != 0 && page == pageId_ && IsPageWaiting(); }
  // The id of the last page shown (0 before any) and the row that showed the current page, so
  // the host can react to a new page (its voice column).
  uint64_t LastPageId() const { return pageId_; }
  const ScenarioRow* PageRow() const { return hasPage_ ? pageRow_ : nullptr; }
  void AddChoice(const ScenarioRow& row, std::string_view text, std::string label, std::string item = {});
  // Shows the options gathered so far; false when there are none.
  bool OpenChoices(const ScenarioRow& row);
  // Fills {Parameter} references ("{{" is a "{"); an unknown parameter is reported and left
  // as written.
  std::string FillParameters(const ScenarioRow& row, std::string_view text) const;

 private:
  struct ExtraStep {
    uint32_t row;
    CommandBase* step;
  };
  // The steps after a row's command, none for most rows.
  std::span<const ExtraStep> ExtraStepsOf(size_t row) const;

  void Reset(PlayState state);
  // Ends the run of the row being left, with the work its command still had going.
  void LeaveRow();
  // The command of a row being started, made now for an engine text row.
  CommandBase* StartRowCommand();
  // The command made for the running text row, when it is `row`.
  CommandBase* RunningText(size_t row) const;
  void StartAtRow(size_t row);
  CommandBase* CurrentStep() const;
  void RunSteps();
  void FinishStep();
  // True when a jump has been asked for that ends the current step's wait (it is then ended).
  bool JumpEndsWait();
  void TickPage(double deltaSeconds);
  void RevealAll();
  void ReportLoad(const ScenarioRow& row, std::string_view message);
  std::string CurrentWhere() const;

  AdvEngine& engine_;
  std::unique_ptr<Scenario> scenario_;
  std::unique_ptr<CommandStore> commands_;
  std::vector<uint32_t> steps_;        // per row its command in the store, 0 where none was built
  std::vector<bool> textRows_;         // the engine's text rows, whose command is made when they run
  std::unique_ptr<TextCommand> text_;  // the command of the last text row started
  size_t textRow_ = 0;
  std::vector<ExtraStep> extraSteps_;  // in row order
  engine::Diagnostics loadErrors_;

  PlayState state_ = PlayState::Idle;
  size_t rowIndex_ = 0;
  size_t stepIndex_ = 0;  // 0: the row's command; 1..: its extra steps
  bool stepStarted_ = false;
  std::optional<size_t> pendingJump_;
  bool customTrigger_ = false;
  uint64_t generation_ = 0;  // changes whenever the play position is reset
  bool inUpdate_ = false;
  double time_ = 0;

  TextPage page_;
  bool hasPage_ = false;
  bool pageWaiting_ = false;
  bool pageFinishedSent_ = false;
  uint64_t pageId_ = 0;
  const ScenarioRow* pageRow_ = nullptr;
  double typingProgress_ = 0;
  double autoElapsed_ = 0;
  double typingSpeed_ = 30;
  bool skip_ = false;
  bool autoAdvance_ = false;
  double autoDelay_ = 2.0;
  std::deque<BacklogEntry> backlog_;
  size_t backlogCapacity_ = 1000;
  struct PageHandlers;
  std::shared_ptr<PageHandlers> pageHandlers_;

  std::vector<ChoiceOption> choices_;
  bool choosing_ = false;
  size_t choiceRunStart_ = 0;
};

}  // namespace story
