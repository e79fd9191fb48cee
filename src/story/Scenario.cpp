/*
 * Turns tab-separated story text into one flat list of rows plus an index of labels, and answers
 * typed reads of those rows. AddFileText does the loading: the first row that is neither blank nor
 * a comment settles the columns, and later rows become labels or command rows, or are dropped. A
 * row holds a file pointer and a byte offset, so its cells are read from the file's stored text on
 * demand and the file must outlive it. The files of one scenario share an expression cache and a
 * row run. Load problems gather in the scenario's diagnostics, while what a row reports later goes
 * to the log and to the collector its file has at that moment.
 */
#include "story/Scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "engine/ContentPaths.h"
#include "engine/DurableWrite.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "story/Command.h"
#include "story/Tsv.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"Scenario"};

using engine::TrimBlanks;

// Looks only at the very first characters, so callers trim the cell before asking.
bool IsComment(std::string_view command) {
  return command.starts_with("//") || command.starts_with("#");
}

// SavePoint and Voice are absent here, so in a file without a header they resolve to -1 and read
// as empty cells.
const std::vector<std::string>& DefaultColumns() {
  static const std::vector<std::string> columns = {"Command", "Arg1", "Arg2", "Arg3", "Arg4",
                                                   "Arg5",    "Arg6", "Text"};
  return columns;
}

// The columns the engine and the game read on every row, resolved once per file.
constexpr std::string_view kKnownColumns[] = {"Command", "Arg1", "Arg2", "Arg3", "Arg4", "Arg5",
                                              "Arg6",    "Text", "SavePoint", "Voice"};

// Matches the exact letter case, unlike FindColumn. "arg2" gives -1 here and ColumnIndex then
// searches the header for it, reaching the same column by the slower way.
int KnownColumn(std::string_view column) {
  for (size_t k = 0; k < std::size(kKnownColumns); ++k)
    if (kKnownColumns[k] == column) return static_cast<int>(k);
  return -1;
}

}  // namespace

ScenarioFile::ScenarioFile(std::string name, std::vector<std::string> columns, std::unique_ptr<TsvStorage> storage)
    : name_(std::move(name)), columns_(std::move(columns)), storage_(std::move(storage)) {
  // Storage() dereferences the pointer without a check, so a null one is replaced by an empty
  // text.
  if (!storage_) storage_ = std::make_unique<TsvStorage>(std::string());
  // Filled in the order of kKnownColumns, because ColumnIndex uses a name's place in that table as
  // its index into known_. "Command" must stay first in the table, since commandColumn_ is taken
  // from entry 0.
  for (const std::string_view known : kKnownColumns) known_.push_back(FindColumn(known));
  commandColumn_ = known_[0];
}

// The first match wins, which is what the duplicate column error tells the writer.
int ScenarioFile::FindColumn(std::string_view column) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (engine::EqualsIgnoringCase(columns_[i], column)) return static_cast<int>(i);
  }
  return -1;
}

int ScenarioFile::ColumnIndex(std::string_view column) const {
  const int known = KnownColumn(column);
  return known >= 0 ? known_[static_cast<size_t>(known)] : FindColumn(column);
}

void RowRun::Begin(const ScenarioRow& row) {
  // End comes before the reset so that the old run's work is ended explicitly. The new run gets
  // its own scope when ScopeOf is first asked for it.
  End();
  scope_.reset();
  row_ = &row;
}

void RowRun::End() {
  row_ = nullptr;
  page_ = 0;
  // Kept, ended, until the next run: whatever still points at it sees that it has ended.
  if (scope_) scope_->End();
}

engine::OwnerScope& RowRun::ScopeOf(const ScenarioRow& row) {
  // Rows are compared by address, not by content, so the row given to Begin must stay where it is
  // while its run is open. After End row_ is null and no row matches.
  if (row_ != &row) return ended_;
  if (!scope_) scope_ = std::make_unique<engine::OwnerScope>();
  return *scope_;
}

std::string_view ScenarioRow::CommandName() const { return TrimBlanks(CellAt(file_->CommandColumn())); }

ScenarioRow::ScenarioRow(const ScenarioFile& file, const TsvRow& row, bool plainText)
    : file_(&file),
      start_(row.start),
      line_(std::min<uint32_t>(static_cast<uint32_t>(row.line), kLineTooFar)),
      firstLength_(FirstLength(row)),
      plainText_(plainText) {}

// Lets CellAt skip the first cell. For an unquoted "Jump" the length is 4, so CellAt expects a tab
// at start_ + 4 and looks for the other cells from start_ + 5, with the index lowered by one.
uint32_t ScenarioRow::FirstLength(const TsvRow& row) {
  // The first cell as the parser found it: none kept is an empty one.
  if (row.stored == 0) return 0;
  const TsvCell& first = row.storage->Cell(row.firstCell);
  // The first cell kept belongs to a later column, so column 0 is empty and its length is 0.
  if (first.index != 0) return 0;
  // A quoted cell cannot be sliced straight from the text, and 127 bytes or more do not fit beside
  // the marker value in seven bits. Both cases make CellAt walk the row from its start.
  return first.quoted ? kFirstUnknown : std::min(first.size, kFirstUnknown);
}

std::string ScenarioRow::Where() const { return fmt::format("{}:{}", file_->Name(), Line()); }

bool ScenarioRow::IsEmpty(std::string_view column) const { return TrimBlanks(Cell(column)).empty(); }

int ScenarioRow::CellColumn(std::string_view column) const {
  const int i = file_->ColumnIndex(column);
  return i < 0 ? 0 : file_->Storage().ColumnIn(start_, static_cast<size_t>(i));
}

std::string ScenarioRow::ReadString(std::string_view column, std::string_view defaultValue) const {
  const std::string_view cell = Cell(column);
  // Blanks alone count as empty, but any other cell is returned with its surrounding blanks
  // intact.
  if (TrimBlanks(cell).empty()) return std::string(defaultValue);
  return std::string(cell);
}

int ScenarioRow::ReadInt(std::string_view column, int defaultValue) const {
  const std::string_view cell = TrimBlanks(Cell(column));
  if (cell.empty()) return defaultValue;
  std::string_view digits = cell;
  // std::from_chars takes a minus sign but no plus sign, so one leading plus is removed first.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // The end check is needed because from_chars stops at the first character it cannot use: "12abc"
  // parses as 12 without an error code. A number too large for int does set the error code.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
    ReportError(fmt::format("bad integer '{}' in {}", cell, column), CellColumn(column));
    return defaultValue;
  }
  return v;
}

float ScenarioRow::ReadFloat(std::string_view column, float defaultValue) const {
  const std::string_view cell = TrimBlanks(Cell(column));
  if (cell.empty()) return defaultValue;
  std::string_view digits = cell;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                 std::chars_format::fixed);
  // The fixed format stops at an exponent, so "1e5" fails the end check. "inf" and "nan" do parse
  // and are refused by isfinite. The bound lies just below the largest float, so the narrowing
  // cast below cannot overflow.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(v) ||
      std::fabs(v) > 3.4e38) {
    ReportError(fmt::format("bad decimal '{}' in {}", cell, column), CellColumn(column));
    return defaultValue;
  }
  return static_cast<float>(v);
}

bool ScenarioRow::ReadBool(std::string_view column, bool defaultValue, Quiet quiet) const {
  return ReadBoolCell(Cell(column), column, defaultValue, quiet);
}

namespace {

// The boolean a trimmed cell holds.
std::optional<bool> BooleanWord(std::string_view cell) {
  if (cell == "1" || engine::EqualsIgnoringCase(cell, "true")) return true;
  if (cell == "0" || engine::EqualsIgnoringCase(cell, "false")) return false;
  return std::nullopt;
}

}  // namespace

bool IsBlankOrBoolean(std::string_view cell) {
  const std::string_view word = TrimBlanks(cell);
  return word.empty() || BooleanWord(word).has_value();
}

// The column name serves only the message and its position; the value comes from the cell passed
// in. A word that is no boolean gives the default either way, and Quiet::Yes just keeps it from
// being reported.
bool ScenarioRow::ReadBoolCell(std::string_view written, std::string_view column, bool defaultValue,
                               Quiet quiet) const {
  const std::string_view cell = TrimBlanks(written);
  if (cell.empty()) return defaultValue;
  if (const auto value = BooleanWord(cell)) return *value;
  if (quiet == Quiet::No) ReportError(fmt::format("bad boolean '{}' in {}", cell, column), CellColumn(column));
  return defaultValue;
}

// Stricter than LabelName: "*Start" gives "Start", while a bare "Start" is reported and gives an
// empty label.
std::string ScenarioRow::ReadLabel(std::string_view column) const {
  const std::string_view cell = TrimBlanks(Cell(column));
  if (cell.empty()) return {};
  if (!IsLabelSyntax(cell)) {
    ReportError(fmt::format("bad label '{}' in {} (write labels as *Name)", cell, column), CellColumn(column));
    return {};
  }
  return std::string(cell.substr(1));
}

// Only builds the diagnostic. Nothing is logged or collected until it is passed to Report.
engine::Diagnostic ScenarioRow::Problem(engine::Severity severity, std::string message, int column) const {
  return engine::Diagnostic{file_->Name(), Line(), column, severity, std::move(message)};
}

void ScenarioRow::Report(const engine::Diagnostic& diagnostic) const {
  kLog.Report(diagnostic);
  if (engine::Diagnostics* collector = file_->Collector()) collector->push_back(diagnostic);
}

void ScenarioRow::ReportError(std::string_view message, int column) const {
  Report(Problem(engine::Severity::Error, std::string(message), column));
}

void ScenarioRow::ReportWarning(std::string_view message, int column) const {
  Report(Problem(engine::Severity::Warning, std::string(message), column));
}

bool IsLabelSyntax(std::string_view cell) {
  // The shortest label is a star and one character. A second star anywhere is refused, so "**A"
  // and "*A*B" both fail.
  if (cell.size() < 2 || cell[0] != '*') return false;
  return std::none_of(cell.begin() + 1, cell.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '*';
  });
}

std::string_view LabelName(std::string_view label) {
  label = TrimBlanks(label);
  if (label.starts_with('*')) label.remove_prefix(1);
  return label;
}

void Scenario::ReportFile(const std::filesystem::path& path, std::string message) {
  // Logged in its own words: the path is inside the message already.
  kLog.Error(message);
  diagnostics_.push_back(engine::Diagnostic::Error(path.string(), 0, std::move(message)));
}

Scenario::Collecting::Collecting(const Scenario& scenario, engine::Diagnostics& into) : scenario_(scenario) {
  // Reaches only the files present now; one added while the guard lives has no collector. Both the
  // scenario and the list must outlive the guard.
  for (const auto& file : scenario_.files_) file->SetCollector(&into);
}

Scenario::Collecting::~Collecting() {
  // Clears the collector instead of restoring an earlier one, so guards on the same scenario must
  // not be nested.
  for (const auto& file : scenario_.files_) file->SetCollector(nullptr);
}

void Scenario::AddFile(std::string fileName, std::string_view text) {
  AddFileText(std::move(fileName), std::string(text));
}

void Scenario::AddFileText(std::string fileName, std::string text) {
  // Told in the order a writer reads them: the header's problems, the text's, then the rows'.
  engine::Diagnostics headerProblems, textProblems, rowProblems;
  const auto error = [&fileName](engine::Diagnostics& into, int line, std::string message, int column = 0) {
    into.push_back(engine::Diagnostic::Error(fileName, line, std::move(message), column));
  };
  std::unique_ptr<TsvStorage> storage = TsvStorage::Prepare(std::move(text), fileName, textProblems);
  // The pointer moves into the ScenarioFile in the middle of reading, but the storage object stays
  // at its address, so this reference remains usable afterwards.
  TsvStorage& tsvText = *storage;
  if (!expressions_) expressions_ = std::make_unique<ExpressionCache>();  // moved from, then used again
  if (!run_) run_ = std::make_unique<RowRun>();
  ScenarioFile* file = nullptr;
  const auto addFile = [&](std::vector<std::string> columns) {
    // Held by pointer so that the file keeps its address when files_ grows; rows and labels store
    // that address.
    files_.push_back(std::make_unique<ScenarioFile>(fileName, std::move(columns), std::move(storage)));
    file = files_.back().get();
    file->SetExpressions(*expressions_);
    file->SetRun(*run_);
  };
  // Line ends bound the rows from above.
  rows_.reserve(rows_.size() + tsvText.LineEnds() + 1);
  size_t commandColumn = 0;
  size_t headerColumns = 0;
  int textColumn = -1, savePointColumn = -1;

  // Reads a row of the story: a label, or one more row of commands.
  const auto addRow = [&](const TsvRow& tsv) {
    const std::string_view command = TrimBlanks(tsv.Cell(commandColumn));
    // An empty command alone does not drop a row: with any other cell filled it is a text row and
    // is kept.
    if (command.empty() && tsv.IsBlank()) return;
    if (IsComment(command)) return;
    if (command.starts_with('*')) {
      if (!IsLabelSyntax(command)) {
        error(rowProblems, tsv.line, fmt::format("bad label '{}' (write labels as *Name, without blanks)", command),
              tsv.Column(commandColumn));
        return;
      }
      const std::string_view name = command.substr(1);
      // The index records the position the label is about to take in labels_, so the push_back
      // below must follow with no other label added between. A duplicate returns first and leaves
      // the earlier label in force.
      const uint32_t earlierAt = labelIndex_.Insert(name, static_cast<uint32_t>(labels_.size()),
                                                    [this](uint32_t i) { return LabelNameAt(i); });
      if (earlierAt != NameIndex::kNone) {
        const ScenarioLabel& earlier = labels_[earlierAt];
        error(rowProblems, tsv.line,
              fmt::format("duplicate label '*{}' (first at {}:{}); this one is ignored", name,
                          earlier.file->Name(), earlier.line),
              tsv.Column(commandColumn));
        return;
      }
      // The label points at the next row to be added: after three rows it holds 3. With no row
      // after it, the value equals the row count, so users of FindLabel must check it before
      // indexing.
      labels_.push_back(ScenarioLabel{std::string(name), rows_.size(), file, tsv.line});
      return;
    }
    // A cell past the header's columns is read by nothing: most often a tab too many.
    if (tsv.Size() > headerColumns) {
      TsvColumnCounter counter(tsv);
      tsv.ForEachCell([&](size_t c, std::string_view cell) {
        // Blank extra cells pass silently, so trailing tabs cause no warning. The row itself is
        // still added.
        if (c >= headerColumns && !TrimBlanks(cell).empty())
          rowProblems.push_back(engine::Diagnostic::Warning(
              fileName, tsv.line, fmt::format("cell '{}' has no header column and is ignored", cell), counter.Column(c)));
        return true;
      });
    }
    bool plain = IsTextCommandName(command);
    if (plain) {
      std::string_view cells[2];  // SavePoint, Text
      const int last = std::max(savePointColumn, textColumn);
      tsv.ForEachCell([&](size_t i, std::string_view cell) {
        const int c = static_cast<int>(i);
        if (c == savePointColumn) cells[0] = cell;
        if (c == textColumn) cells[1] = cell;
        // Nothing right of the later of the two columns matters. If the header has neither, last
        // is -1 and both cells stay empty.
        return c < last;
      });
      plain = TextCommand::NothingToCheck(cells[0], cells[1]);
    }
    rows_.emplace_back(*file, tsv, plain);
  };

  // The header is the first row that holds anything and is not a comment.
  tsvText.ReadRows(fileName, textProblems, [&](const TsvRow& tsv) {
    // A null file means that no header has been settled yet. Once addFile sets it, every further
    // row goes to addRow.
    if (file) {
      addRow(tsv);
      return;
    }
    // The Command column is not known yet, so a comment is recognised by the first cell.
    if (tsv.IsBlank() || IsComment(TrimBlanks(tsv.Cell(0)))) return;
    std::vector<std::string> columns;
    for (const std::string_view cell : tsv.Cells()) columns.emplace_back(TrimBlanks(cell));
    const bool hasCommand = std::any_of(columns.begin(), columns.end(),
                                        [](const std::string& c) { return engine::EqualsIgnoringCase(c, "Command"); });
    // Repeated names are checked only in a real header; a first row of commands may well repeat a
    // value.
    if (hasCommand) {
      for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].empty()) continue;
        const auto before = columns.begin() + static_cast<long>(i);
        // Compares with the earlier columns only, so "Arg1, Text, arg1" is reported once, at its
        // third cell.
        if (std::any_of(columns.begin(), before,
                        [&](const std::string& c) { return engine::EqualsIgnoringCase(c, columns[i]); })) {
          error(headerProblems, tsv.line, fmt::format("column '{}' appears twice; the first one is read", columns[i]),
                tsv.Column(i));
        }
      }
    }
    addFile(hasCommand ? std::move(columns) : DefaultColumns());
    // Cannot be -1: either the header was just seen to hold Command, or the default columns do.
    commandColumn = static_cast<size_t>(file->CommandColumn());
    headerColumns = file->Columns().size();
    textColumn = file->ColumnIndex("Text");
    savePointColumn = file->ColumnIndex("SavePoint");
    if (!hasCommand) {
      // Keep the row: a file without a header most likely starts with its first command.
      error(headerProblems, tsv.line,
            "the first row names no Command column; reading columns as Command, Arg1..Arg6, Text");
      // Must follow addFile and the column lookups above, since addRow uses the file and those
      // indices.
      addRow(tsv);
    }
  });
  // An empty text, or one with only comments, still becomes a file without rows.
  if (!file) addFile(DefaultColumns());

  for (engine::Diagnostics* problems : {&headerProblems, &textProblems, &rowProblems}) {
    for (engine::Diagnostic& problem : *problems) {
      // Logged before the move on the next line empties the diagnostic.
      kLog.Report(problem);
      diagnostics_.push_back(std::move(problem));
    }
  }
}

bool Scenario::LoadFile(const std::filesystem::path& path) {
  auto text = engine::ReadWholeFile(path);
  if (!text) {
    ReportFile(path, fmt::format("cannot read scenario file '{}'", path.string()));
    return false;
  }
  AddFileText(path.filename().string(), std::move(*text));
  return true;
}

size_t Scenario::LoadFolder(const std::filesystem::path& folder) {
  // Confined to the folder: a link in it that leads elsewhere is not read.
  const engine::ContentRoot root(folder);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    ReportFile(folder, fmt::format("cannot list scenario folder '{}'", folder.string()));
    return 0;
  }
  size_t loaded = 0;
  for (const std::string& name : root.ListFiles("", ".tsv")) {
    if (auto text = root.ReadText(name)) {
      AddFileText(name, std::move(*text));
      ++loaded;
    } else {
      // One unreadable file is reported and skipped; the others still load, and the result counts
      // only those that were read.
      ReportFile(folder / name, fmt::format("cannot read scenario file '{}'", (folder / name).string()));
    }
  }
  return loaded;
}

std::optional<size_t> Scenario::FindLabel(std::string_view label) const {
  const int at = labelIndex_.Find(LabelName(label), [this](uint32_t i) { return LabelNameAt(i); });
  if (at < 0) return std::nullopt;
  return labels_[static_cast<size_t>(at)].row;
}

const ScenarioLabel* Scenario::LabelBefore(size_t row) const {
  // Labels are in row order; the last one at or before the row wins.
  const auto it = std::upper_bound(labels_.begin(), labels_.end(), row,
                                   [](size_t r, const ScenarioLabel& l) { return r < l.row; });
  // With labels at rows 0, 4 and 4, row 5 gives the second label at 4. A row before the first
  // label gives null.
  return it == labels_.begin() ? nullptr : &*(it - 1);
}

size_t Scenario::SectionEnd(const ScenarioLabel& label) const {
  // Searches by row, not by place in the list, so labels that share a row share a section: with
  // labels at 4, 4 and 9, both of the first two end at 9.
  const auto it = std::upper_bound(labels_.begin(), labels_.end(), label.row,
                                   [](size_t r, const ScenarioLabel& l) { return r < l.row; });
  return it == labels_.end() ? rows_.size() : it->row;
}

uint64_t RowIdentity(const ScenarioRow& row) {
  // FNV-1a over the cells that say what the row does, each closed by a unit separator so that
  // moving text from one cell to the next changes the hash.
  uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&hash](std::string_view part) {
    for (const char c : part) {
      // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
      // make the hash differ between platforms.
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ULL;
    }
    hash ^= 0x1f;
    hash *= 0x100000001b3ULL;
  };
  // Cells are looked up by column name, so reordering the columns keeps the hash. Command and
  // arguments are trimmed but the text is hashed as written, so a blank added to Text changes it.
  // SavePoint and Voice do not take part.
  add(row.CommandName());
  const ScenarioFile& file = row.File();
  for (const char* column : {"Arg1", "Arg2", "Arg3", "Arg4", "Arg5", "Arg6"})
    add(TrimBlanks(row.CellAt(file.ColumnIndex(column))));
  add(row.Text());
  return hash;
}

RowFingerprint Scenario::FingerprintOf(size_t row) const {
  RowFingerprint fingerprint;
  // The checked access throws for an index past the end. The neighbours are taken from the whole
  // story's list, so they may belong to another file, and labels between rows do not count.
  fingerprint.row = RowIdentity(rows_.at(row));
  if (row > 0) fingerprint.before = RowIdentity(rows_[row - 1]);
  if (row + 1 < rows_.size()) fingerprint.after = RowIdentity(rows_[row + 1]);
  return fingerprint;
}

}  // namespace story
