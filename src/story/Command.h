#pragma once
// The command model: one command object per scenario row, built when the scenario loads (an
// engine text row's when the row runs) and run each time the scenario reaches the row. The player processes a row as steps: the command
// itself, then the extra steps it lists ("WaitCustom"); each step runs DoCommand and then holds
// the scenario, frame after frame, while IsWaiting is true.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OwnerScope.h"

namespace story {

class AdvEngine;
class ScenarioRow;

// The extra step that holds the scenario until the custom trigger is raised.
inline constexpr std::string_view kWaitCustomStepId = "WaitCustom";

// Which of the engine's commands a command is (or derives from), so that linking and checking a
// loaded scenario need no casts to find them; the game's own commands are Other.
enum class CommandKind : uint8_t { Other, Text, Choice, Param, Branch, Jump, Wait, End, SendMessage, WaitCustom };

class CommandBase {
 public:
  explicit CommandBase(const ScenarioRow& row, CommandKind kind = CommandKind::Other) : row_(&row), kind_(kind) {}
  virtual ~CommandBase() = default;
  CommandBase(const CommandBase&) = delete;
  CommandBase& operator=(const CommandBase&) = delete;

  const ScenarioRow& Row() const { return *row_; }
  CommandKind Kind() const { return kind_; }

  // The work of the current run of this row (dialogs it waits on, adverts, timers, routines),
  // kept by the story's RowRun. It ends when the player leaves the row (moves on, jumps, stops,
  // starts elsewhere or loads another scenario), so an answer arriving later cannot reach
  // whatever row runs then; work handed to it while the row does not run ends at once.
  engine::OwnerScope& RunScope() const;

  virtual void DoCommand(AdvEngine& engine) = 0;
  // Steps the engine inserts right after this command; a command that holds the scenario
  // returns {"WaitCustom"}. `next` is the next row's command, or null (also for a text row,
  // whose command is made only when it runs).
  virtual std::vector<std::string> GetExtraStepIds(const CommandBase* next) const;
  // Labels the command may jump to, checked against the scenario when it loads.
  virtual std::vector<std::string> GetJumpLabels() const;
  // The command's own wait condition, tested right after DoCommand and then once a frame.
  virtual bool IsWaiting(const AdvEngine& engine) const;

 private:
  const ScenarioRow* row_;
  CommandKind kind_;
};

// The wait step of "WaitCustom": waits while the custom trigger is low.
class WaitCustomStep : public CommandBase {
 public:
  explicit WaitCustomStep(const ScenarioRow& row) : CommandBase(row, CommandKind::WaitCustom) {}
  void DoCommand(AdvEngine&) override {}
  bool IsWaiting(const AdvEngine& engine) const override;
};

// The engine's text row: Arg1 is the speaker key, Text the page, SavePoint (default true)
// whether the page is a save point. A row without text shows no page and does not wait.
// Commands that show a character and then its line (the game's "OtomeText") derive from it and
// run its DoCommand first. Most rows of a story are text rows: the player checks them when the
// story loads and makes the command of one only when it runs.
class TextCommand : public CommandBase {
 public:
  // Checks the row as CheckRow does.
  explicit TextCommand(const ScenarioRow& row);
  enum class Checked { AtLoad };
  // For a row CheckRow has seen: reports nothing again.
  TextCommand(const ScenarioRow& row, Checked);
  // Reports what the row holds wrong (a SavePoint that is no boolean, a "{" nothing closes).
  static void CheckRow(const ScenarioRow& row);
  // Whether CheckRow has nothing to report on a row with these SavePoint and Text cells: the
  // SavePoint is empty or a boolean, and the Text holds no "{".
  static bool NothingToCheck(std::string_view savePoint, std::string_view text);
  void DoCommand(AdvEngine& engine) override;
  // Until the player advances the page this run showed.
  bool IsWaiting(const AdvEngine& engine) const override;

  // Read from the row when asked: a story has many text rows and most of the time is spent
  // loading them, not showing them.
  std::string_view Speaker() const;
  bool HasText() const;
  bool IsSavePoint() const { return savePoint_; }

 private:
  bool savePoint_ = true;
};

// The engine's own command for a command name, or null when the engine has none (the name is
// matched in any letter case). Text, Choice/Selection, Param, If/ElseIf/Else/EndIf, Jump,
// Wait, End, SendMessage; an empty name is a text row.
std::unique_ptr<CommandBase> CreateEngineCommand(std::string_view name, const ScenarioRow& row);
// Whether CreateEngineCommand makes a TextCommand for the name.
bool IsTextCommandName(std::string_view name);
// The names CreateEngineCommand knows.
std::vector<std::string> EngineCommandNames();
// The engine's step for an extra step id, or null for an unknown id.
std::unique_ptr<CommandBase> CreateExtraStep(std::string_view id, const ScenarioRow& row);

// The commands of a loaded scenario: the engine's own in contiguous chunks by kind (one
// allocation per chunk, none per row, and none freed row by row), the game's as they were made.
class CommandStore {
 public:
  CommandStore();
  ~CommandStore();
  CommandStore(const CommandStore&) = delete;
  CommandStore& operator=(const CommandStore&) = delete;

  // Where the store keeps a command, in one word (a story holds one per row): 0 for none.
  using Handle = uint32_t;
  struct Made {
    CommandBase* command = nullptr;
    Handle handle = 0;
  };
  // As CreateEngineCommand and CreateExtraStep; the store keeps what it makes.
  Made MakeEngineCommand(std::string_view name, const ScenarioRow& row);
  Made MakeExtraStep(std::string_view id, const ScenarioRow& row);
  Made Adopt(std::unique_ptr<CommandBase> command);
  // The command of a handle the store gave, or null for 0.
  CommandBase* At(Handle handle) const { return handle == 0 ? nullptr : Find(handle); }
  // The last make kept nothing: its kind held all the commands a handle can name.
  bool IsFull() const;
  // Destroys every command, newest first.
  void Clear();

 private:
  // Most rows of a story hold none: At answers those without a call.
  CommandBase* Find(Handle handle) const;

  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace story
