#pragma once
// Scenario files: tab-separated rows a writer edits in a spreadsheet. The first row of a file
// names its columns (Command, Arg1..Arg6, Text, SavePoint, or any column a custom command
// reads), so columns may come in any order. A row whose Command cell starts with "*" is a
// label, "//" or "#" a comment; blank rows are skipped. The format is described for writers in
// content/scenario/README.md.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"
#include "engine/OwnerScope.h"
#include "story/Expression.h"
#include "story/NameIndex.h"
#include "story/Tsv.h"

namespace story {

class ScenarioRow;

// The run of the row being played. A story plays one row at a time, so the work of that run
// (dialogs it waits on, adverts, timers, routines) and the page it showed are kept here, once,
// not in every row's command. The work ends when the run does: when the player leaves the row
// (moves on, jumps, stops, starts elsewhere or loads another scenario), so an answer arriving
// later cannot reach whatever row runs then.
class RowRun {
 public:
  RowRun() { ended_.End(); }
  RowRun(const RowRun&) = delete;
  RowRun& operator=(const RowRun&) = delete;

  // Opens a fresh run of the row, ending the one before.
  void Begin(const ScenarioRow& row);
  // Ends the open run and its work.
  void End();
  // The row whose run is open, or null.
  const ScenarioRow* Row() const { return row_; }
  // The open run's scope when it is the row's; otherwise one that has ended, so that work handed
  // to a run that has ended (or never began) ends at once.
  engine::OwnerScope& ScopeOf(const ScenarioRow& row);
  // The page the open run showed, 0 for none.
  uint64_t Page() const { return page_; }
  void SetPage(uint64_t page) { page_ = page; }

 private:
  const ScenarioRow* row_ = nullptr;
  // Made when the run first holds work: most runs never do.
  std::unique_ptr<engine::OwnerScope> scope_;
  uint64_t page_ = 0;
  engine::OwnerScope ended_;
};

// One file's name, header and text: the rows of the file are views into it.
class ScenarioFile {
 public:
  ScenarioFile(std::string name, std::vector<std::string> columns, std::unique_ptr<TsvStorage> storage);

  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Columns() const { return columns_; }
  // The index of a column by its header name in any letter case, or -1 when there is none.
  // The columns the engine reads are looked up once, when the file is read.
  int ColumnIndex(std::string_view column) const;
  int CommandColumn() const { return commandColumn_; }
  const TsvStorage& Storage() const { return *storage_; }
  // The line of the row that starts at a byte of the text, counted again from the text: for a
  // row too far down for the line its row keeps.
  int LineAt(uint32_t rowStart) const { return lines_.LineAt(storage_->Text(), rowStart); }

  // Where the problems its rows report go besides the log, while someone collects them (the
  // player while it builds commands, the content check); none otherwise.
  engine::Diagnostics* Collector() const { return collector_; }
  void SetCollector(engine::Diagnostics* collector) { collector_ = collector; }
  // The story's parsed conditions and writes, shared by the rows that repeat a text.
  ExpressionCache& Expressions() const { return *expressions_; }
  void SetExpressions(ExpressionCache& expressions) { expressions_ = &expressions; }
  // The story's run of the row being played.
  RowRun& Run() const { return *run_; }
  void SetRun(RowRun& run) { run_ = &run; }

 private:
  int FindColumn(std::string_view column) const;

  std::string name_;
  std::vector<std::string> columns_;
  std::unique_ptr<TsvStorage> storage_;
  int commandColumn_ = -1;
  std::vector<int> known_;  // per name the engine reads, its index or -1
  mutable TsvRowLines lines_;
  engine::Diagnostics* collector_ = nullptr;
  ExpressionCache* expressions_ = nullptr;
  RowRun* run_ = nullptr;
};

// One row of a scenario file: a view of its cells in the file's text. Reading a typed cell
// never fails: an empty cell gives the default, a cell that does not parse is reported
// ("[Scenario]file:line: bad integer 'x' in Arg2") and gives the default as well.
class ScenarioRow {
 public:
  // `plainText`: a text row whose check at load has nothing to report (TextCommand::NothingToCheck),
  // found while the file was read and its cells were at hand.
  ScenarioRow(const ScenarioFile& file, const TsvRow& row, bool plainText);

  const std::string& FileName() const { return file_->Name(); }
  const ScenarioFile& File() const { return *file_; }
  int Line() const { return line_ != kLineTooFar ? static_cast<int>(line_) : file_->LineAt(start_); }
  bool IsPlainText() const { return plainText_; }
  std::string Where() const;  // "file:line"

  // The command cell without surrounding blanks; empty for a text row.
  std::string_view CommandName() const;
  // A cell as written, empty when the file has no such column.
  std::string_view Cell(std::string_view column) const { return CellAt(file_->ColumnIndex(column)); }
  // The cell of a column index (ScenarioFile::ColumnIndex), empty for -1 or past the row.
  std::string_view CellAt(int index) const {
    if (index < 0) return {};
    const TsvStorage& storage = file_->Storage();
    if (firstLength_ == kFirstUnknown) return storage.CellIn(start_, static_cast<size_t>(index));
    // The first cell's end is known: the command is read, and the others are found, without
    // walking it again.
    const uint32_t end = start_ + firstLength_;
    if (index == 0) return storage.Text().substr(start_, firstLength_);
    if (end >= storage.Text().size() || storage.Text()[end] != '\t') return {};
    return storage.CellIn(end + 1, static_cast<size_t>(index) - 1);
  }
  // Several cells in one pass along the row (ScenarioFile::ColumnIndex indices; -1: empty).
  void CellsAt(std::span<const int> indices, std::span<std::string_view> cells) const {
    file_->Storage().CellsIn(start_, indices, cells);
  }
  bool IsEmpty(std::string_view column) const;  // empty or blanks only
  // The character column in the file line where a cell starts; 0 when unknown.
  int CellColumn(std::string_view column) const;
  std::string_view Text() const { return Cell("Text"); }

  std::string ReadString(std::string_view column, std::string_view defaultValue = {}) const;
  int ReadInt(std::string_view column, int defaultValue = 0) const;
  float ReadFloat(std::string_view column, float defaultValue = 0.0f) const;
  // true/false in any letter case, or 1/0.
  // Quiet::Yes reads a cell that was reported when the story loaded without reporting it again.
  enum class Quiet { No, Yes };
  bool ReadBool(std::string_view column, bool defaultValue = false, Quiet quiet = Quiet::No) const;
  // A cell of the column read already (CellsAt), as ReadBool reads it.
  bool ReadBoolCell(std::string_view cell, std::string_view column, bool defaultValue, Quiet quiet = Quiet::No) const;
  // A label cell holds "*Name"; the result is the name without "*". An empty cell gives an
  // empty label; a cell in any other form is reported and gives an empty label too.
  std::string ReadLabel(std::string_view column) const;

  // A problem of this row, at a character column of the file line when one is known.
  engine::Diagnostic Problem(engine::Severity severity, std::string message, int column = 0) const;
  // Logs "[Scenario]file:line: message" and hands the diagnostic to the file's collector.
  void ReportError(std::string_view message, int column = 0) const;
  void ReportWarning(std::string_view message, int column = 0) const;
  void Report(const engine::Diagnostic& diagnostic) const;

 private:
  // A story keeps its rows as long as it plays: a row is where it starts, and its cells are read
  // from the file's text when asked for.
  static constexpr uint32_t kLineTooFar = (1u << 24) - 1;  // counted again when asked
  static constexpr uint32_t kFirstUnknown = (1u << 7) - 1;  // a quoted or long first cell
  static uint32_t FirstLength(const TsvRow& row);

  const ScenarioFile* file_;
  uint32_t start_;  // the row's first byte in the file's text
  uint32_t line_ : 24;
  // The bytes of an unquoted first cell, up to the tab or line end after it.
  uint32_t firstLength_ : 7;
  uint32_t plainText_ : 1;
};

// What a save keeps of its row to find it again after the writer edited the scene: the
// identity of the row and of the rows just before and after it (0 where there is none).
struct RowFingerprint {
  uint64_t row = 0;
  uint64_t before = 0;
  uint64_t after = 0;
  friend bool operator==(const RowFingerprint&, const RowFingerprint&) = default;
};

// A hash of what the row does: its command, arguments and text. Stable across builds, since
// saves keep it.
uint64_t RowIdentity(const ScenarioRow& row);

struct ScenarioLabel {
  std::string name;  // without "*"
  size_t row = 0;    // index of the first row after the label
  const ScenarioFile* file = nullptr;
  int line = 0;
};

// "*Name": a "*" followed by at least one character and no blanks.
bool IsLabelSyntax(std::string_view cell);
// A cell a boolean column may hold without complaint: blank, true/false in any letter case, 1/0.
bool IsBlankOrBoolean(std::string_view cell);
// The label name without a leading "*", so that "Start" and "*Start" name the same label.
std::string_view LabelName(std::string_view label);

// The rows of every file of a story, in the order the files were added.
class Scenario {
 public:
  Scenario() = default;
  Scenario(Scenario&&) noexcept = default;
  Scenario& operator=(Scenario&&) noexcept = default;
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Adds the rows of one file. Malformed content is reported with file and line and the rest
  // of the file still loads. The text is copied: the rows are views into the copy.
  void AddFile(std::string fileName, std::string_view text);
  // The same for text just read, which the story keeps without a copy.
  void AddFileText(std::string fileName, std::string text);
  // Reads a file from disk; false (logged) when it cannot be read.
  bool LoadFile(const std::filesystem::path& path);
  // Every "*.tsv" file of a folder, in file-name order; the number of files added.
  size_t LoadFolder(const std::filesystem::path& folder);

  const std::vector<ScenarioRow>& Rows() const { return rows_; }
  const std::vector<ScenarioLabel>& Labels() const { return labels_; }
  // The files added, in order; each keeps the text it was read from.
  const std::vector<std::unique_ptr<ScenarioFile>>& Files() const { return files_; }
  // The row a label leads to; accepts "Name" and "*Name".
  std::optional<size_t> FindLabel(std::string_view label) const;
  // The last label at or before a row (the label a save position counts from), or null.
  const ScenarioLabel* LabelBefore(size_t row) const;
  // The row index where the label after `label` starts, or the row count.
  size_t SectionEnd(const ScenarioLabel& label) const;
  // The fingerprint of a row (index below the row count).
  RowFingerprint FingerprintOf(size_t row) const;

  // Everything reported while reading the files.
  const engine::Diagnostics& Diagnostics() const { return diagnostics_; }
  // The run of the row being played; the player opens and ends it.
  RowRun& Run() const { return *run_; }

  // While the returned guard lives, what the rows report is added to `into` as well.
  class Collecting {
   public:
    Collecting(const Scenario& scenario, engine::Diagnostics& into);
    ~Collecting();
    Collecting(const Collecting&) = delete;
    Collecting& operator=(const Collecting&) = delete;

   private:
    const Scenario& scenario_;
  };

 private:
  void ReportFile(const std::filesystem::path& path, std::string message);
  std::string_view LabelNameAt(uint32_t index) const { return labels_[index].name; }

  std::vector<std::unique_ptr<ScenarioFile>> files_;
  std::unique_ptr<ExpressionCache> expressions_ = std::make_unique<ExpressionCache>();
  std::unique_ptr<RowRun> run_ = std::make_unique<RowRun>();
  std::vector<ScenarioRow> rows_;
  std::vector<ScenarioLabel> labels_;
  NameIndex labelIndex_;  // name -> index into labels_
  engine::Diagnostics diagnostics_;
};

}  // namespace story
