#pragma once
// The engine's own flow commands. Rows refer to each other (an If to its ElseIf, Else and
// EndIf; a run of Choice rows to its last row), so the player links them once every row has
// its command.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"
#include "story/Command.h"
#include "story/Expression.h"

namespace engine {
class Resources;
}  // namespace engine

namespace story {

class Scenario;

// "Choice" / "Selection": Text is the option, Arg1 its label (empty: go on after the
// choices), Arg2 an optional condition that must hold for the option to be offered, Arg3 the
// template its button is made from (empty: a plain button). A run of consecutive Choice rows is
// one choice; its last row shows it and waits for a pick.
class ChoiceCommand : public CommandBase {
 public:
  explicit ChoiceCommand(const ScenarioRow& row);
  const Expression& Condition() const;
  void DoCommand(AdvEngine& engine) override;
  std::vector<std::string> GetJumpLabels() const override;
  bool IsWaiting(const AdvEngine& engine) const override;

  void SetClosesRun(bool closes) { closesRun_ = closes; }
  bool ClosesRun() const { return closesRun_; }

 private:
  std::string label_;
  uint32_t condition_ = 0;  // in the story's cache, shared with the rows of the same text
  std::string item_;
  bool closesRun_ = true;
};

// Warns, when the story loads, of what would only fail when the row runs: parameter names in a
// condition or a write that the store does not define (most often a misspelt name), and values
// whose types never fit (a text compared with a number, a condition that is no boolean, a text
// written to an integer parameter). Rows share their parsed texts, and a text found sound is not
// checked again for the next row that holds it.
class ParameterCheck {
 public:
  explicit ParameterCheck(const IVariables& variables) : variables_(variables) {}
  void Report(const CommandBase& command);

 private:
  // The parsed texts found sound: a table of pointers probed from a multiplied hash, since a long
  // story asks for every row and most of them share a few texts.
  class Seen {
   public:
    bool Contains(const void* p) const;
    void Insert(const void* p);

   private:
    size_t SlotOf(const void* p) const;
    std::vector<const void*> slots_;
    size_t size_ = 0;
  };
  const IVariables& variables_;
  Seen clean_;
};

// The resources names in rows are looked up in when the story loads, or null, silently, when the
// engine has none (a stage that builds commands alone): then nothing is checked.
engine::Resources* LoadTimeResources();

// Reports, when the story loads, a name in the cell that no template answers under `folder`
// ("Prefabs/", or "" for a cell that holds the whole path), where the row looks it up when it
// runs. An empty cell is not checked.
void CheckTemplateName(const ScenarioRow& row, std::string_view cell, std::string_view what, std::string_view folder,
                       engine::Severity severity = engine::Severity::Error);

// "Param": Arg1 holds "Name = expr", "Name += expr" or "Name -= expr".
class ParamCommand : public CommandBase {
 public:
  explicit ParamCommand(const ScenarioRow& row);
  void DoCommand(AdvEngine& engine) override;
  // Null when the row holds none that parses. Shared with the rows of the same text.
  const Assignment* GetAssignment() const;

 private:
  uint32_t assignment_ = 0;  // in the story's cache
};

enum class BranchKind : uint8_t { If, ElseIf, Else, EndIf };

// "If" / "ElseIf" (Arg1: condition), "Else", "EndIf". A condition that cannot be evaluated
// is reported and counts as false.
class BranchCommand : public CommandBase {
 public:
  BranchCommand(const ScenarioRow& row, BranchKind kind);
  void DoCommand(AdvEngine& engine) override;

  BranchKind Kind() const { return kind_; }
  const Expression& Condition() const;

 private:
  friend void LinkEngineCommands(std::span<const CommandStore::Handle>, const CommandStore&, const Scenario&,
                                 const std::function<void(const ScenarioRow&, std::string_view)>&);
  bool Holds(AdvEngine& engine) const;

  BranchKind kind_;
  bool linked_ = false;     // part of a well-formed If chain
  uint32_t condition_ = 0;  // in the story's cache, shared with the rows of the same text
  uint32_t next_ = 0;       // the row of the chain's next ElseIf/Else, 0 for none (it follows the If)
  uint32_t afterEnd_ = 0;   // the row after the chain's EndIf
};

// "Jump": Arg1 is the label.
class JumpCommand : public CommandBase {
 public:
  explicit JumpCommand(const ScenarioRow& row);
  void DoCommand(AdvEngine& engine) override;
  std::vector<std::string> GetJumpLabels() const override;

 private:
  std::string label_;
};

// "Wait": Arg1 decimal seconds of game time; skip mode cuts it short.
class WaitCommand : public CommandBase {
 public:
  explicit WaitCommand(const ScenarioRow& row);
  void DoCommand(AdvEngine& engine) override;
  bool IsWaiting(const AdvEngine& engine) const override;

 private:
  double seconds_ = 0;
  double until_ = 0;
};

// "End": the scenario ends here.
class EndCommand : public CommandBase {
 public:
  explicit EndCommand(const ScenarioRow& row) : CommandBase(row, CommandKind::End) {}
  void DoCommand(AdvEngine& engine) override;
};

// "SendMessage": calls the method Arg2 with the text Arg3 on the components of the active object
// named Arg1 (a scene's own operations reached by name, such as the heroine's "Expression").
// An object or method nobody answers is logged and the story goes on.
class SendMessageCommand : public CommandBase {
 public:
  explicit SendMessageCommand(const ScenarioRow& row);
  void DoCommand(AdvEngine& engine) override;

 private:
  std::string object_;
  std::string method_;
  std::string argument_;
};

// Links If chains and Choice runs of a loaded scenario (per row the handle of its command in the
// store, 0 for rows without one) and reports broken chains through `report`.
void LinkEngineCommands(std::span<const CommandStore::Handle> rowCommands, const CommandStore& store,
                        const Scenario& scenario,
                        const std::function<void(const ScenarioRow&, std::string_view)>& report);

}  // namespace story
