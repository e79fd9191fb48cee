/*
 * Turns the command names of scenario rows into command objects and keeps those objects. A name
 * goes through a table built at compile time to a kind, and one switch turns the kind into a
 * class, built either on the heap or in the store's pools. The store returns each command with a
 * compact handle that finds it again until the store is cleared. Text commands are implemented
 * here too: they check their row's cells, show the page and wait on it through the file's run.
 */
#include "story/Command.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>

#include <fmt/format.h>

#include "story/AdvEngine.h"
#include "story/EngineCommands.h"
#include "story/Scenario.h"

namespace story {

engine::OwnerScope& CommandBase::RunScope() const { return Row().File().Run().ScopeOf(Row()); }

// A command that overrides none of these three adds no steps, names no jump targets and never
// holds the scenario.
std::vector<std::string> CommandBase::GetExtraStepIds(const CommandBase*) const { return {}; }
std::vector<std::string> CommandBase::GetJumpLabels() const { return {}; }
bool CommandBase::IsWaiting(const AdvEngine&) const { return false; }

// The trigger's state is polled rather than remembered: a raise that is lowered again before this
// is asked goes unnoticed.
bool WaitCustomStep::IsWaiting(const AdvEngine& engine) const {
  return !engine.IsCustomTriggerRaised();
}

// The delegated constructor reads the cells without reporting; CheckRow then reports, so a bad
// SavePoint is not reported twice.
TextCommand::TextCommand(const ScenarioRow& row) : TextCommand(row, Checked::AtLoad) { CheckRow(row); }

TextCommand::TextCommand(const ScenarioRow& row, Checked)
    : CommandBase(row, CommandKind::Text), savePoint_(row.ReadBool("SavePoint", true, ScenarioRow::Quiet::Yes)) {}

// A cheap test for rows on which CheckRow would find nothing to report. The two must agree: a new
// check in CheckRow needs its condition here, or rows that pass this test would miss it.
bool TextCommand::NothingToCheck(std::string_view savePoint, std::string_view text) {
  return IsBlankOrBoolean(savePoint) && text.find('{') == std::string_view::npos;
}

void TextCommand::CheckRow(const ScenarioRow& row) {
  // Read in one pass: a story has many text rows.
  const int columns[] = {row.File().ColumnIndex("SavePoint"), row.File().ColumnIndex("Text")};
  // Filled in the order of `columns`: SavePoint first, then Text.
  std::string_view cells[2];
  row.CellsAt(columns, cells);
  // Called for its report on a bad cell; the value is dropped, as the constructor reads its own.
  row.ReadBoolCell(cells[0], "SavePoint", true);
  // "{name}" shows a parameter and "{{" a brace; a "{" that nothing closes is most often a
  // "}" forgotten, and the page would show the brace and the name as written.
  const std::string_view text = cells[1];
  if (text.find('{') == std::string_view::npos) return;
  int character = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped. In "é{a" the
    // brace is at byte 2 but is character 2 counted from 1, as the two bytes of "é" count once.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++character;
    if (text[i] != '{') continue;
    // The second brace is stepped over here, so it must be counted here as well; otherwise it
    // would be taken for the start of a parameter.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      ++i;
      ++character;
      continue;
    }
    // When no "}" follows this brace none follows a later one either, so one warning covers the
    // row. A "{" before a closed one passes: in "{a {b}" both find the same "}".
    if (text.find('}', i + 1) == std::string::npos) {
      const int start = row.CellColumn("Text");
      // The column is passed only when the cell's start is known and no line break comes before
      // the brace; otherwise it is 0. With Text starting at column 10, character 3 is column 12.
      row.ReportWarning(fmt::format("unclosed '{{' at character {} of Text; shown as written", character),
                        start > 0 && text.find('\n') > i ? start + character - 1 : 0);
      break;
    }
  }
}

// A cell of only spaces, tabs or line breaks counts as no speaker; any other is returned
// untrimmed.
std::string_view TextCommand::Speaker() const {
  const std::string_view cell = Row().Cell("Arg1");
  return cell.find_first_not_of(" \t\r\n") == std::string_view::npos ? std::string_view() : cell;
}

bool TextCommand::HasText() const { return !Row().Text().empty(); }

// The page id is stored only while the run still stands on this row. Stored after the run had
// moved on, it would make another row wait for this row's page.
void TextCommand::DoCommand(AdvEngine& engine) {
  if (!HasText()) return;
  const uint64_t page = engine.Player().ShowPage(Row(), Speaker(), Row().Text(), savePoint_);
  RowRun& run = Row().File().Run();
  if (run.Row() == &Row()) run.SetPage(page);
}

// False as soon as the run is on another row, since run.Page() then no longer belongs to this
// command.
bool TextCommand::IsWaiting(const AdvEngine& engine) const {
  const RowRun& run = Row().File().Run();
  return run.Row() == &Row() && engine.Player().IsPageWaiting(run.Page());
}

namespace {

// None stands for a name that is no engine command. Kinds and names are not one to one: Choice and
// Selection share a kind.
enum class Built : uint8_t { None, Text, Choice, Param, If, ElseIf, Else, EndIf, Jump, Wait, End, SendMessage };

struct EngineCommand {
  std::string_view name;
  Built built;
};

// The place in this list is what the slot table stores, and EngineCommandNames returns this order.
// A new name must be letters only, at most 11 long, and differ from the others in length or first
// letter; otherwise the build stops.
constexpr EngineCommand kEngineCommands[] = {
    {"Text", Built::Text},   {"Choice", Built::Choice}, {"Selection", Built::Choice}, {"Param", Built::Param},
    {"If", Built::If},       {"ElseIf", Built::ElseIf}, {"Else", Built::Else},        {"EndIf", Built::EndIf},
    {"Jump", Built::Jump},   {"Wait", Built::Wait},     {"End", Built::End},          {"SendMessage", Built::SendMessage},
};

// Every row of a story asks for its command: a name's length and first letter pick the one
// command it can be, so a row costs one comparison, not one for each command.
constexpr size_t kLongestName = 11;
// The low five bits of a letter are the same in both cases: 'T' and 't' both give 20, so "Text"
// lands at 4 * 32 + 20 = 148. The highest slot, 11 * 32 + 31 = 383, is the last of the table's
// 384.
constexpr size_t SlotOf(size_t length, char first) {
  return length * 32 + (static_cast<unsigned char>(first) & 31);
}
struct CommandSlots {
  uint8_t entry[(kLongestName + 1) * 32] = {};  // one more than the place in kEngineCommands
  char lower[std::size(kEngineCommands)][kLongestName] = {};  // each name in lower case
};
// Evaluated while compiling, where reaching a throw is an error, so a name that breaks the table's
// rules never gets into a running program.
constexpr CommandSlots MakeCommandSlots() {
  CommandSlots table;
  for (size_t i = 0; i < std::size(kEngineCommands); ++i) {
    const std::string_view name = kEngineCommands[i].name;
    if (name.empty() || name.size() > kLongestName) throw "a command name the table cannot hold";
    uint8_t& slot = table.entry[SlotOf(name.size(), name[0])];
    if (slot != 0) throw "two command names share a length and a first letter";
    slot = static_cast<uint8_t>(i + 1);
    for (size_t k = 0; k < name.size(); ++k) {
      const char c = name[k];
      // IsNameOf relies on this: '[' ORed with 0x20 equals '{', so a name holding '{' would match
      // '[' too.
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) throw "a command name that is not letters only";
      table.lower[i][k] = static_cast<char>(c | 0x20);
    }
  }
  return table;
}
constexpr CommandSlots kCommandSlots = MakeCommandSlots();

// Whether a name is command i's in any letter case. The names are letters only, and a byte ORed
// with 0x20 gives a lower-case letter only when it is that letter in either case, so one OR a
// byte stands for a case-insensitive compare.
bool IsNameOf(std::string_view name, size_t i) {
  if (name.size() != kEngineCommands[i].name.size()) return false;
  const char* lower = kCommandSlots.lower[i];
  for (size_t k = 0; k < name.size(); ++k)
    if ((static_cast<unsigned char>(name[k]) | 0x20) != static_cast<unsigned char>(lower[k])) return false;
  return true;
}

// An empty name means a text row. Longer names are turned away before the lookup, which keeps the
// slot inside the table. A slot only proposes a command: "Tent" reaches the slot of "Text" and
// fails the letter compare, while "tEXT" passes it.
Built FindEngineCommand(std::string_view name) {
  if (name.empty()) return Built::Text;
  if (name.size() > kLongestName) return Built::None;
  const uint8_t slot = kCommandSlots.entry[SlotOf(name.size(), name[0])];
  if (slot == 0) return Built::None;
  return IsNameOf(name, slot - 1u) ? kEngineCommands[slot - 1].built : Built::None;
}

// One place says which class each name builds; `make` says where it is built.
template <class Make>
auto Build(Built built, const ScenarioRow& row, Make&& make) {
  // `make` gets the class as a type tag followed by the constructor's arguments, and must return
  // the same type for every class, as all the returns here share one deduced type.
  switch (built) {
    case Built::Text: return make(std::type_identity<TextCommand>{}, row);
    case Built::Choice: return make(std::type_identity<ChoiceCommand>{}, row);
    case Built::Param: return make(std::type_identity<ParamCommand>{}, row);
    case Built::If: return make(std::type_identity<BranchCommand>{}, row, BranchKind::If);
    case Built::ElseIf: return make(std::type_identity<BranchCommand>{}, row, BranchKind::ElseIf);
    case Built::Else: return make(std::type_identity<BranchCommand>{}, row, BranchKind::Else);
    case Built::EndIf: return make(std::type_identity<BranchCommand>{}, row, BranchKind::EndIf);
    case Built::Jump: return make(std::type_identity<JumpCommand>{}, row);
    case Built::Wait: return make(std::type_identity<WaitCommand>{}, row);
    case Built::End: return make(std::type_identity<EndCommand>{}, row);
    case Built::SendMessage: return make(std::type_identity<SendMessageCommand>{}, row);
    case Built::None: break;
  }
  // Reached for None, which both callers in this code turn away before calling.
  return make(std::type_identity<TextCommand>{}, row);
}

// Objects of one type in chunks that never move: elements are made in place and destroyed
// together, and memory is returned a chunk at a time.
template <class T>
class Chunks {
 public:
  Chunks() = default;
  Chunks(const Chunks&) = delete;
  Chunks& operator=(const Chunks&) = delete;
  ~Chunks() { Clear(); }

  // Growing the vector moves only the pointers to the chunks, so earlier elements keep their
  // addresses.
  template <class... Args>
  T* Make(Args&&... args) {
    if (chunks_.empty() || used_ == kPerChunk) {
      chunks_.push_back(std::make_unique_for_overwrite<Chunk>());  // its bytes are written as it fills
      used_ = 0;
    }
    T* made = new (chunks_.back()->bytes + used_ * sizeof(T)) T(std::forward<Args>(args)...);
    // Counted only after the constructor has returned: an element whose constructor throws is not
    // counted and so never destroyed.
    ++used_;
    return made;
  }

  // All chunks but the last are full: three chunks with 10 used in the last make 2 * 512 + 10 =
  // 1034.
  size_t Count() const { return chunks_.empty() ? 0 : (chunks_.size() - 1) * kPerChunk + used_; }
  // The index must be below Count(); it is not checked. Index 1000 is place 488 of chunk 1. The
  // launder is needed because the pointer comes from the byte array, not from the placement new.
  T* At(size_t index) const {
    return std::launder(reinterpret_cast<T*>(chunks_[index / kPerChunk]->bytes + index % kPerChunk * sizeof(T)));
  }

  // Destroys the newest element first. Only the last chunk can be partly filled, so used_ applies
  // to it alone, and no chunk is freed until every element is destroyed.
  void Clear() {
    for (size_t c = chunks_.size(); c-- > 0;) {
      const size_t count = c + 1 == chunks_.size() ? used_ : kPerChunk;
      for (size_t k = count; k-- > 0;) std::launder(reinterpret_cast<T*>(chunks_[c]->bytes + k * sizeof(T)))->~T();
    }
    chunks_.clear();
    used_ = 0;
  }

 private:
  static constexpr size_t kPerChunk = 512;
  // Raw bytes, so a chunk needs no default constructor of T and runs no destructors by itself;
  // Clear must do that.
  struct Chunk {
    alignas(T) std::byte bytes[sizeof(T) * kPerChunk];
  };
  std::vector<std::unique_ptr<Chunk>> chunks_;
  // Elements in the last chunk, not in total.
  size_t used_ = 0;
};

}  // namespace

// Null means an unknown name; an empty name gives a text command instead.
std::unique_ptr<CommandBase> CreateEngineCommand(std::string_view name, const ScenarioRow& row) {
  const Built built = FindEngineCommand(name);
  if (built == Built::None) return nullptr;
  return Build(built, row, []<class T>(std::type_identity<T>, auto&&... args) -> std::unique_ptr<CommandBase> {
    return std::make_unique<T>(std::forward<decltype(args)>(args)...);
  });
}

bool IsTextCommandName(std::string_view name) { return FindEngineCommand(name) == Built::Text; }

// Lists both names of the choice command, but not the empty name, which also builds text.
std::vector<std::string> EngineCommandNames() {
  std::vector<std::string> names;
  for (const EngineCommand& command : kEngineCommands) names.emplace_back(command.name);
  return names;
}

std::unique_ptr<CommandBase> CreateExtraStep(std::string_view id, const ScenarioRow& row) {
  if (id == kWaitCustomStepId) return std::make_unique<WaitCustomStep>(row);
  return nullptr;
}

// One pool for each engine class, plus the commands made elsewhere, which stay separate heap
// objects. A new class needs its own number in PoolOf and a matching branch in Of, At and
// CommandStore::Clear.
struct CommandStore::Pools {
  Chunks<TextCommand> texts;
  Chunks<ChoiceCommand> choices;
  Chunks<ParamCommand> params;
  Chunks<BranchCommand> branches;
  Chunks<JumpCommand> jumps;
  Chunks<WaitCommand> waits;
  Chunks<EndCommand> ends;
  Chunks<SendMessageCommand> messages;
  Chunks<WaitCustomStep> waitSteps;
  std::vector<std::unique_ptr<CommandBase>> adopted;

  // A handle is the pool's number in its top bits and the place in the pool below them.
  static constexpr int kIndexBits = 28;
  // Leaves four bits for the pool number, so numbers can go up to 15.
  static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
  // Pools are numbered from 1 so that handle 0 can mean no command.
  static constexpr uint32_t kAdopted = 1;
  // Pool 2 with index 5 gives 0x20000005. The index must already fit in 28 bits, as larger ones
  // would run into the pool number; callers check that first.
  static Handle Pack(uint32_t pool, size_t index) { return pool << kIndexBits | static_cast<uint32_t>(index); }
  bool full = false;  // the last make found its pool holding all a handle can name

  template <class T>
  static constexpr uint32_t PoolOf() {
    if constexpr (std::is_same_v<T, TextCommand>) return 2;
    else if constexpr (std::is_same_v<T, ChoiceCommand>) return 3;
    else if constexpr (std::is_same_v<T, ParamCommand>) return 4;
    else if constexpr (std::is_same_v<T, BranchCommand>) return 5;
    else if constexpr (std::is_same_v<T, JumpCommand>) return 6;
    else if constexpr (std::is_same_v<T, WaitCommand>) return 7;
    else if constexpr (std::is_same_v<T, EndCommand>) return 8;
    else if constexpr (std::is_same_v<T, SendMessageCommand>) return 9;
    else return 10;
  }

  template <class T, class... Args>
  Made Make(Args&&... args) {
    Chunks<T>& chunks = Of<T>();
    // The mask itself is still a valid index, so the pool is full only once the count has passed
    // it.
    if (chunks.Count() > kIndexMask) {
      full = true;
      return {};
    }
    // Taken before the element is made, while the count is still the index it will get.
    const Handle handle = Pack(PoolOf<T>(), chunks.Count());
    return Made{chunks.Make(std::forward<Args>(args)...), handle};
  }

  // Trusts the handle: it must come from this store and from after its last Clear, as the index is
  // not checked.
  CommandBase* At(Handle handle) const {
    const size_t index = handle & kIndexMask;
    switch (handle >> kIndexBits) {
      case 0: return nullptr;
      case kAdopted: return adopted[index].get();
      case PoolOf<TextCommand>(): return texts.At(index);
      case PoolOf<ChoiceCommand>(): return choices.At(index);
      case PoolOf<ParamCommand>(): return params.At(index);
      case PoolOf<BranchCommand>(): return branches.At(index);
      case PoolOf<JumpCommand>(): return jumps.At(index);
      case PoolOf<WaitCommand>(): return waits.At(index);
      case PoolOf<EndCommand>(): return ends.At(index);
      case PoolOf<SendMessageCommand>(): return messages.At(index);
      default: return waitSteps.At(index);
    }
  }

  template <class T>
  Chunks<T>& Of() {
    if constexpr (std::is_same_v<T, TextCommand>) return texts;
    else if constexpr (std::is_same_v<T, ChoiceCommand>) return choices;
    else if constexpr (std::is_same_v<T, ParamCommand>) return params;
    else if constexpr (std::is_same_v<T, BranchCommand>) return branches;
    else if constexpr (std::is_same_v<T, JumpCommand>) return jumps;
    else if constexpr (std::is_same_v<T, WaitCommand>) return waits;
    else if constexpr (std::is_same_v<T, EndCommand>) return ends;
    else if constexpr (std::is_same_v<T, SendMessageCommand>) return messages;
    else return waitSteps;
  }
};

CommandStore::CommandStore() : pools_(std::make_unique<Pools>()) {}
// Clears explicitly because destroying the vector of adopted commands would not promise newest
// first.
CommandStore::~CommandStore() { Clear(); }

// `full` is lowered first so that an empty result can be told apart: with IsFull() true the pool
// had no room, with it false the name is unknown.
CommandStore::Made CommandStore::MakeEngineCommand(std::string_view name, const ScenarioRow& row) {
  pools_->full = false;
  const Built built = FindEngineCommand(name);
  if (built == Built::None) return {};
  return Build(built, row, [this]<class T>(std::type_identity<T>, auto&&... args) -> Made {
    return pools_->Make<T>(std::forward<decltype(args)>(args)...);
  });
}

CommandStore::Made CommandStore::MakeExtraStep(std::string_view id, const ScenarioRow& row) {
  pools_->full = false;
  if (id == kWaitCustomStepId) return pools_->Make<WaitCustomStep>(row);
  return {};
}

// Takes ownership even when it fails: with no room left, the command is destroyed when the call
// ends.
CommandStore::Made CommandStore::Adopt(std::unique_ptr<CommandBase> command) {
  pools_->full = false;
  if (!command) return {};
  if (pools_->adopted.size() > Pools::kIndexMask) {
    pools_->full = true;
    return {};
  }
  const Handle handle = Pools::Pack(Pools::kAdopted, pools_->adopted.size());
  pools_->adopted.push_back(std::move(command));
  return Made{pools_->adopted.back().get(), handle};
}

CommandBase* CommandStore::Find(Handle handle) const { return pools_->At(handle); }

// Speaks of the latest make or adopt only, so ask before the next one.
bool CommandStore::IsFull() const { return pools_->full; }

// Every pointer and handle given out so far is invalid afterwards, and new commands start again at
// index 0.
void CommandStore::Clear() {
  // The game's commands may hold work that reaches the engine's: they go first, newest first.
  for (auto it = pools_->adopted.rbegin(); it != pools_->adopted.rend(); ++it) it->reset();
  // Until here the emptied places remain, so a destructor in the loop above that looks up a
  // command already gone gets null.
  pools_->adopted.clear();
  pools_->waitSteps.Clear();
  pools_->messages.Clear();
  pools_->ends.Clear();
  pools_->waits.Clear();
  pools_->jumps.Clear();
  pools_->branches.Clear();
  pools_->params.Clear();
  pools_->choices.Clear();
  pools_->texts.Clear();
}

}  // namespace story
