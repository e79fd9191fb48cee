/*
 * Turns tab-separated sheets into the parameters and tables of a ParameterStore. Load clears the
 * store, sends Params.tsv through LoadParameters and the table files through LoadTable, and merges
 * their reports. Both work on a copy of the text held by a TsvStorage: the first row that is
 * neither blank nor a comment is the header, and later rows are checked singly and queued in
 * batches of 16. Names, keys and texts are kept as offsets into that copy, so the copy must end up
 * with whoever holds the offsets. Problems go through Reporter, which both logs and collects them.
 */
#include "story/ParameterSheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/ContentPaths.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "story/Tsv.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"ParameterSheet"};

using engine::TrimBlanks;

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, and bytes above 127 are negative
  // where char is signed, hence the unsigned char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsCommentRow(const TsvRow& row) { return TrimBlanks(row.Cell(0)).starts_with("#"); }

bool Is(std::string_view word, std::string_view name) { return engine::EqualsIgnoringCase(word, name); }

std::optional<ValueType> ParseType(std::string_view text) {
  const std::string_view word = TrimBlanks(text);
  if (Is(word, "int") || Is(word, "integer")) return ValueType::Int;
  if (Is(word, "float")) return ValueType::Float;
  if (Is(word, "bool") || Is(word, "boolean")) return ValueType::Bool;
  if (Is(word, "string") || Is(word, "text")) return ValueType::String;
  return std::nullopt;
}

// An empty text means Save. A parameter row with an empty Scope cell relies on this, and so does a
// sheet without that column; LoadTable has to catch an empty #scope itself.
std::optional<ParameterScope> ParseScope(std::string_view text) {
  const std::string_view word = TrimBlanks(text);
  if (word.empty() || Is(word, "save")) return ParameterScope::Save;
  if (Is(word, "system")) return ParameterScope::System;
  return std::nullopt;
}

// Gives the TextRef of a cell's text in the store's or table's texts: a span of the file's text,
// which the texts hold from `base` on, or (for a cell the parser had to rewrite) an entry of
// their pool.
class CellTexts {
 public:
  CellTexts(std::string_view parsed, uint32_t base, TextStore& texts) : parsed_(parsed), base_(base), texts_(texts) {}
  // A text inside the parsed copy needs no storage of its own: with base 100, a cell 20 bytes into
  // the file becomes offset 120. A trimmed view still lies inside the copy, so callers may trim
  // first.
  TextRef Keep(std::string_view text) const {
    // Empty texts all get the same default TextRef, wherever they stood in the file, so their
    // words are equal.
    if (text.empty()) return TextRef{};
    if (text.data() >= parsed_.data() && text.data() + text.size() <= parsed_.data() + parsed_.size()) {
      return TextRef{base_ + static_cast<uint32_t>(text.data() - parsed_.data()), static_cast<uint32_t>(text.size())};
    }
    return texts_.Add(text);
  }

 private:
  std::string_view parsed_;
  uint32_t base_;
  TextStore& texts_;
};

// A cell as the words of a value of the column's type; an empty cell is the type's empty value
// (all words zero). On failure the reason ("bad integer 'abc'") is left in error.
bool ParseCell(std::string_view cell, ValueType type, const CellTexts& texts, uint32_t* words, std::string& error) {
  // A string keeps its blanks, unlike the other types, which are trimmed below. It fills two words
  // and the others one, so a String needs room for both.
  if (type == ValueType::String) {
    const TextRef ref = texts.Keep(cell);
    words[0] = ref.offset;
    words[1] = ref.size;
    return true;
  }
  const std::string_view text = TrimBlanks(cell);
  if (text.empty()) {
    words[0] = 0;
    return true;
  }
  // from_chars accepts a minus sign but no plus, so "+5" is parsed as "5".
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  const char* end = digits.data() + digits.size();
  switch (type) {
    case ValueType::Int: {
      int value = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), end, value);
      // The whole text must be used up: "12x" stops at the x and fails. 3000000000 fails with an
      // out-of-range error and does not wrap.
      if (ec == std::errc() && ptr == end && !digits.empty()) {
        words[0] = std::bit_cast<uint32_t>(value);
        return true;
      }
      error = fmt::format("bad integer '{}'", cell);
      return false;
    }
    case ValueType::Float: {
      float value = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), end, value);
      // from_chars also reads "inf" and "nan"; isfinite keeps them out, as ParameterStore::Set
      // does for later writes.
      if (ec == std::errc() && ptr == end && !digits.empty() && std::isfinite(value)) {
        words[0] = std::bit_cast<uint32_t>(value);
        return true;
      }
      error = fmt::format("bad number '{}'", cell);
      return false;
    }
    case ValueType::Bool: {
      // Compares text, not digits, so "+1" is not taken as a boolean.
      if (Is(text, "true") || text == "1") {
        words[0] = 1;
        return true;
      }
      if (Is(text, "false") || text == "0") {
        words[0] = 0;
        return true;
      }
      error = fmt::format("bad boolean '{}' (true or false)", cell);
      return false;
    }
    case ValueType::String: break;
  }
  return false;
}

// Sends each problem to the log and to the report together, so both hold the same diagnostics. It
// keeps a view of the file label and a reference to the report, and both must outlive it.
class Reporter {
 public:
  Reporter(std::string_view file, SheetLoadReport& report) : file_(file), report_(report) {}

  // `column` is the character column of the bad cell in its line, when known.
  void Error(int line, std::string_view what, int column = 0) {
    Add(engine::Diagnostic::Error(std::string(file_), line, std::string(what), column));
  }
  void Warning(int line, std::string_view what, int column = 0) {
    Add(engine::Diagnostic::Warning(std::string(file_), line, std::string(what), column));
  }
  void Add(engine::Diagnostic diagnostic) {
    kLog.Report(diagnostic);
    report_.diagnostics.push_back(std::move(diagnostic));
  }
  // The file's own problems, found while its rows were read, ahead of the rows' in the report.
  void AddFirst(engine::Diagnostics problems) {
    // The rows' own problems are already logged when this runs, so these come first in the report
    // but last in the log.
    for (const auto& problem : problems) kLog.Report(problem);
    report_.diagnostics.insert(report_.diagnostics.begin(), std::make_move_iterator(problems.begin()),
                               std::make_move_iterator(problems.end()));
  }

 private:
  std::string_view file_;
  SheetLoadReport& report_;
};

}  // namespace

// Appends the other report's diagnostics behind those already here, which keeps the files in the
// order they were loaded.
void SheetLoadReport::Merge(SheetLoadReport other) {
  parameters += other.parameters;
  tables += other.tables;
  for (auto& diagnostic : other.diagnostics) diagnostics.push_back(std::move(diagnostic));
}

// Finds the columns in the header, then checks and queues the rows and defines them through
// DefineLoadedParameter. The store need not be empty: a name it already has wins over the new one,
// and the new text is placed behind the old.
SheetLoadReport ParameterSheet::LoadParameters(std::string_view text, std::string_view fileLabel,
                                               ParameterStore& store) {
  SheetLoadReport report;
  Reporter reporter(fileLabel, report);
  engine::Diagnostics parseErrors;
  const std::unique_ptr<TsvStorage> storage = TsvStorage::PrepareCopy(text, fileLabel, parseErrors);
  // The store keeps the file's text; names and texts are spans of it.
  const std::string_view parsed = storage->Text();
  // Read before the text is lent, because the text is to stand at this place in the store's
  // buffer. With 1000 bytes already held, a name 30 bytes into the file gets offset 1030.
  const uint32_t base = store.texts_.BufferSize();
  store.texts_.Lend(parsed);
  // However the reading ends, the store takes the text its parameters point into.
  struct EndLoan {
    TextStore& texts;
    TsvStorage& storage;
    const size_t& defined;
    // Runs on every way out, exceptions included. With no parameter defined nothing points into
    // the text, so the loan just ends and the copy goes away with storage. endLoan refers to
    // report and storage, so it must be declared after them.
    ~EndLoan() {
      if (defined > 0) {
        texts.AppendBuffer(storage.TakeText());
      } else {
        texts.Lend({});
      }
    }
  } endLoan{store.texts_, *storage, report.parameters};
  const CellTexts texts(parsed, base, store.texts_);

  int nameCol = -1, typeCol = -1, defaultCol = -1, scopeCol = -1;
  int wanted[4] = {-1, -1, -1, -1};  // the columns a row is read for, in that order
  int lastWanted = -1;
  bool haveHeader = false, stop = false;
  // The lines of names this file defined that are not spans of its text (rewritten quoted cells).
  std::vector<std::pair<uint32_t, int>> pooledLines;
  TsvRowLines rowLines;
  // Finds the line of the earlier definition for a duplicate's message. A span below base belongs
  // to text loaded before, whose lines are not known here, so it gives nothing; otherwise the
  // offset less base is the place in this text.
  const auto lineOfFirst = [&](uint32_t parameter) -> std::optional<int> {
    const TextRef name = store.params_[parameter].name;
    if (!name.Pooled()) {
      if (name.offset < base || name.offset - base >= parsed.size()) return std::nullopt;
      return rowLines.LineAt(parsed, name.offset - base);
    }
    // A pooled name has no place in the text, so its line comes from the list that flush fills. A
    // name pooled by an earlier load is not in that list and gives nothing.
    for (const auto& [position, line] : pooledLines)
      if (position == parameter) return line;
    return std::nullopt;
  };

  // Rows are defined a batch at a time: each name's slot in the index is fetched when its row is
  // read, so a long file does not wait on memory for every name.
  struct Pending {
    TextRef name;
    uint32_t hash;
    uint32_t rowStart;
    int line;
    ParameterScope scope;
    ValueType type;
    CellWords value;
  };
  constexpr size_t kBatch = 16;
  Pending pending[kBatch];
  size_t waiting = 0;
  // Defines the waiting rows in file order, so the first of two equal names wins even within one
  // batch. It has to run whenever the batch is full and once more after the last row.
  const auto flush = [&] {
    for (size_t k = 0; k < waiting; ++k) {
      const Pending& p = pending[k];
      uint32_t earlier = 0;
      if (!store.DefineLoadedParameter(p.name, p.hash, p.scope, p.type, p.value, &earlier)) {
        if (const auto line = lineOfFirst(earlier)) {
          reporter.Error(p.line,
                         fmt::format("duplicate parameter '{}' (the one on line {} is kept)",
                                     store.texts_.View(p.name), *line),
                         storage->ColumnIn(p.rowStart, static_cast<size_t>(nameCol)));
        } else {
          reporter.Error(p.line, fmt::format("parameter '{}' is already defined", store.texts_.View(p.name)));
        }
        continue;
      }
      // A new parameter is appended to params_, so its position is the last one.
      if (p.name.Pooled()) pooledLines.emplace_back(static_cast<uint32_t>(store.params_.size() - 1), p.line);
      ++report.parameters;
    }
    waiting = 0;
  };
  // A row's problem is reported after the rows before it.
  const auto refuse = [&](int line, std::string_view what, int column = 0) {
    flush();
    reporter.Error(line, what, column);
  };

  storage->ReadRows(fileLabel, parseErrors, [&](const TsvRow& row) {
    if (stop || row.IsBlank() || IsCommentRow(row)) return;
    if (!haveHeader) {
      // Set before the columns are checked, so a bad header gives its own error and not the
      // missing-header one as well.
      haveHeader = true;
      const std::vector<std::string_view> cells = row.Cells();
      for (size_t i = 0; i < cells.size(); ++i) {
        const std::string word = Lower(TrimBlanks(cells[i]));
        const int col = static_cast<int>(i);
        // Of two equal headers the first is taken. A header outside these four, such as Comment,
        // is passed over.
        if (word == "name" && nameCol < 0) nameCol = col;
        else if (word == "type" && typeCol < 0) typeCol = col;
        else if (word == "default" && defaultCol < 0) defaultCol = col;
        else if (word == "scope" && scopeCol < 0) scopeCol = col;
      }
      if (nameCol < 0 || typeCol < 0) {
        reporter.Error(row.line, "the header row needs the columns Name and Type (and may have Default, Scope, Comment)");
        stop = true;
        return;
      }
      // The one extra covers a last line without a line end. With room for the whole file the
      // index does not grow during reading, so a slot prefetched for a name is still the right one
      // when flush inserts it.
      store.ReserveParameters(storage->LineEnds() + 1);
      wanted[0] = nameCol;
      wanted[1] = typeCol;
      wanted[2] = defaultCol;
      wanted[3] = scopeCol;
      // Cells past this column are not needed. With the header Name, Comment, Type, Default the
      // wanted columns are 0, 2, 3 and -1, and the walk ends at cell 3.
      lastWanted = std::max({nameCol, typeCol, defaultCol, scopeCol});
      return;
    }
    // The four cells in one walk along the row.
    std::string_view cells[4];
    row.ForEachCell([&](size_t i, std::string_view text) {
      for (size_t k = 0; k < 4; ++k)
        if (wanted[k] == static_cast<int>(i)) cells[k] = text;
      return static_cast<int>(i) < lastWanted;
    });
    // A column the header lacks has col -1 and matches the first wanted entry that is -1, whose
    // text was never filled. The empty result then means the type's empty value for Default and
    // Save for Scope.
    auto cell = [&](int col) -> std::string_view {
      for (size_t k = 0; k < 4; ++k)
        if (wanted[k] == col) return cells[k];
      return {};
    };
    auto column = [&](int col) { return col < 0 ? 0 : row.Column(static_cast<size_t>(col)); };
    const std::string_view name = TrimBlanks(cells[0]);
    if (name.empty()) return refuse(row.line, "empty Name");
    // ParameterKey::Parse splits a key at these characters, so a parameter with one in its name
    // could not be reached by any key.
    if (!IsAddressableName(name)) {
      return refuse(row.line, fmt::format("bad name '{}' in Name (no [ ] {{ }} or .)", name), column(nameCol));
    }
    // Type is settled before Default because it decides how the default's text is read.
    const auto type = ParseType(cell(typeCol));
    if (!type) {
      return refuse(row.line, fmt::format("bad type '{}' in Type (int, float, bool or string)", cell(typeCol)),
                    column(typeCol));
    }
    const auto scope = ParseScope(cell(scopeCol));
    if (!scope) {
      return refuse(row.line, fmt::format("bad scope '{}' in Scope (save or system)", cell(scopeCol)),
                    column(scopeCol));
    }
    std::string error;
    CellWords value;
    if (!ParseCell(cell(defaultCol), *type, texts, value.w, error)) {
      return refuse(row.line, fmt::format("{} in Default", error), column(defaultCol));
    }
    // Hashed once: the same value serves the prefetch here and the insert in flush.
    const uint32_t hash = NameIndex::Hash(name);
    store.paramIndex_.Prefetch(hash);
    // row.start is queued so that the character column can be worked out later, which is needed
    // only if the name turns out to be a duplicate.
    pending[waiting++] = Pending{texts.Keep(name), hash, row.start, row.line, *scope, *type, value};
    if (waiting == kBatch) flush();
  });
  // Of 20 good rows, 16 are defined during reading and 4 are still waiting here; without this call
  // they would be lost.
  flush();
  if (!haveHeader) reporter.Error(0, "no header row (Name, Type, Default, Scope, Comment)");
  reporter.AddFirst(std::move(parseErrors));
  return report;
}

// Builds the table in a local variable and hands it to the store after the last row, so a file
// that stops at its header defines nothing. Bad columns and bad rows are left out and the rest of
// the table is kept.
SheetLoadReport ParameterSheet::LoadTable(std::string_view text, std::string_view fileLabel, std::string tableName,
                                          ParameterStore& store) {
  SheetLoadReport report;
  Reporter reporter(fileLabel, report);
  if (!IsAddressableName(tableName)) {
    reporter.Error(0, fmt::format("bad table name '{}' (no [ ] {{ }} or .)", tableName));
    return report;
  }
  engine::Diagnostics parseErrors;
  const std::unique_ptr<TsvStorage> storage = TsvStorage::PrepareCopy(text, fileLabel, parseErrors);
  const std::string_view parsed = storage->Text();

  // Holds unless a #scope line above the header changes it.
  ParameterScope scope = ParameterScope::Save;
  std::optional<ParameterTable> table;
  std::vector<int> columnOf;  // per cell position: the table column it fills, or -1
  std::optional<CellTexts> texts;
  TsvRowLines rowLines;
  bool stop = false;

  // Rows are added a batch at a time, as parameters are: each key's slot is fetched when its row
  // is read.
  struct Pending {
    TextRef key;
    uint32_t hash;
    uint32_t rowStart;
    int line;
  };
  constexpr size_t kBatch = 16;
  Pending pending[kBatch];
  std::vector<uint32_t> rowWords;    // the row being read
  std::vector<uint32_t> batchWords;  // kBatch rows of the table's words
  size_t waiting = 0;
  const auto flush = [&] {
    for (size_t k = 0; k < waiting; ++k) {
      const Pending& p = pending[k];
      uint32_t earlier = 0;
      // Row k of the batch starts k strides into batchWords: with a stride of 3, row 2 takes words
      // 6 to 8.
      if (table->AddLoadedRow(p.key, p.hash, batchWords.data() + k * table->stride_, p.line, &earlier)) continue;
      const TextRef first = table->keys_[earlier];
      // The table's texts hold this file from offset 0, so a span's offset is already its place in
      // parsed. A pooled key has no such place, and the line stored with its row is used.
      const int line = first.Pooled() ? table->RowAt(earlier).Line() : rowLines.LineAt(parsed, first.offset);
      reporter.Error(p.line,
                     fmt::format("duplicate row key '{}' (the row on line {} is kept)",
                                 table->texts_.View(p.key), line),
                     storage->ColumnIn(p.rowStart, 0));
    }
    waiting = 0;
  };
  const auto refuse = [&](int line, std::string_view what, int column = 0) {
    flush();
    reporter.Error(line, what, column);
  };

  storage->ReadRows(fileLabel, parseErrors, [&](const TsvRow& row) {
    if (stop || row.IsBlank()) return;
    if (IsCommentRow(row)) {
      const std::string_view first = TrimBlanks(row.Cell(0));
      // Looked for only until the header is read; below it such a line is a plain comment. "#Scope
      // system" matches in its first six characters and leaves " system", which ParseScope trims.
      if (!table && Lower(first.substr(0, 6)) == "#scope") {
        const auto parsed = ParseScope(first.substr(6));
        // ParseScope takes an empty text as Save, so a bare "#scope" must be caught here to be
        // reported.
        if (parsed && !TrimBlanks(first.substr(6)).empty()) {
          scope = *parsed;
        } else {
          reporter.Error(row.line, fmt::format("bad scope line '{}' (#scope save or #scope system); the table is save-scoped", first));
        }
      }
      return;
    }
    if (!table) {
      if (Lower(TrimBlanks(row.Cell(0))) != "key") {
        reporter.Error(row.line, fmt::format("the header row must start with Key, not '{}'", row.Cell(0)));
        // Makes the callback drop the remaining rows, and later keeps the missing-header error
        // from being added to this one.
        stop = true;
        return;
      }
      std::vector<ParameterColumn> columns;
      const std::vector<std::string_view> cells = row.Cells();
      columnOf.assign(cells.size(), -1);
      // Cell 0 is the key and stays -1. For Key, Hp:int, #note, Rate:float columnOf becomes -1, 0,
      // -1, 1, so an ignored column takes no place in the table.
      for (size_t i = 1; i < cells.size(); ++i) {
        const std::string_view header = TrimBlanks(cells[i]);
        if (header.empty() || header.starts_with('#')) continue;  // note columns
        const size_t colon = header.find(':');
        const std::string_view name = TrimBlanks(header.substr(0, colon));
        // A header without a colon is a string field: find gives npos, and substr(0, npos) above
        // is then the whole header.
        const std::string_view typeText = colon == std::string_view::npos ? "string" : header.substr(colon + 1);
        const auto type = ParseType(typeText);
        if (!IsAddressableName(name)) {
          reporter.Error(row.line, fmt::format("bad field name in header '{}'; the column is ignored", header),
                         row.Column(i));
          continue;
        }
        if (!type) {
          reporter.Error(row.line,
                         fmt::format("bad type '{}' in header '{}' (int, float, bool or string); the column is ignored",
                                     TrimBlanks(typeText), header),
                         row.Column(i));
          continue;
        }
        const bool duplicate = std::any_of(columns.begin(), columns.end(), [&](const ParameterColumn& c) { return c.name == name; });
        if (duplicate) {
          reporter.Error(row.line, fmt::format("duplicate field '{}' in header; the later column is ignored", name),
                         row.Column(i));
          continue;
        }
        columnOf[i] = static_cast<int>(columns.size());
        columns.push_back({std::string(name), *type});
      }
      table.emplace(tableName, std::move(columns));
      table->Reserve(storage->LineEnds() + 1);
      // The table keeps the file's text (once every row is in); keys and texts are spans of it.
      table->texts_.Lend(parsed);
      // Base 0, since the table has texts of its own and this file starts them. The object refers
      // to table->texts_, so the table must stay where it is until the last Keep.
      texts.emplace(parsed, 0, table->texts_);
      rowWords.assign(table->stride_, 0);
      batchWords.assign(kBatch * table->stride_, 0);
      return;
    }

    const std::string_view key = TrimBlanks(row.Cell(0));
    if (key.empty()) return refuse(row.line, "empty Key");
    // An address ends its row key at the first "]."; such a key could never be reached.
    if (key.find("].") != std::string_view::npos) {
      return refuse(row.line, fmt::format("row key '{}' holds \"].\", so no address can reach it", key));
    }
    const auto& columns = table->Columns();
    // Only the cells that hold text: an empty one leaves its column's empty value.
    uint32_t* const words = rowWords.data();
    // The buffer still holds the previous row, whose values would otherwise show up in this row's
    // empty or missing cells.
    std::fill(rowWords.begin(), rowWords.end(), 0);
    bool bad = false;
    TsvColumnCounter counter(row);
    row.ForEachCell([&](size_t i, std::string_view cell) {
      if (i == 0) return true;  // the key
      const int col = i < columnOf.size() ? columnOf[i] : -1;
      if (col < 0) {
        // A cell under an ignored header is passed over silently. One beyond the header's end
        // gives a warning if it holds more than blanks, and the row itself is kept.
        if (i >= columnOf.size() && !TrimBlanks(cell).empty()) {
          // Defines the rows before this one first, so that their errors come ahead of the
          // warning.
          flush();
          reporter.Warning(row.line, fmt::format("cell '{}' has no header column and is ignored", cell),
                           counter.Column(i));
        }
        return true;
      }
      std::string error;
      const auto column = static_cast<size_t>(col);
      if (!ParseCell(cell, columns[column].type, *texts, &words[table->wordAt_[column]], error)) {
        refuse(row.line, fmt::format("{} in {}", error, columns[column].name), row.Column(i));
        // The walk ends at the first bad value, and the flag then drops the whole row before it
        // reaches the batch.
        bad = true;
        return false;
      }
      return true;
    });
    if (bad) return;
    const uint32_t hash = NameIndex::Hash(key);
    table->rowIndex_.Prefetch(hash);
    // Copied out because the next row fills rowWords again. waiting is still this row's place in
    // the batch, so the copy must come before the increment below.
    std::copy(rowWords.begin(), rowWords.end(), batchWords.begin() + static_cast<ptrdiff_t>(waiting * table->stride_));
    pending[waiting++] = Pending{texts->Keep(key), hash, row.start, row.line};
    if (waiting == kBatch) flush();
  });
  if (table) flush();
  reporter.AddFirst(std::move(parseErrors));
  // The header's error is already in the report, and the parsing problems were added just above,
  // so nothing is missing on this way out.
  if (stop) return report;
  if (!table) {
    reporter.Error(0, "no header row (Key, then Field:type columns)");
    return report;
  }
  // Must wait until the last flush, which still uses parsed and storage to find lines and columns
  // for its messages.
  table->AdoptText(storage->TakeText());
  // The store turns down a name it already has; the table read here is then dropped and the
  // earlier one stays.
  if (!store.DefineTable(std::move(*table), scope)) {
    reporter.Error(0, fmt::format("table '{}' is already defined", tableName));
    return report;
  }
  ++report.tables;
  return report;
}

std::string ParameterSheet::TableFile(std::string_view tableName) {
  return fmt::format("{}/{}.tsv", kTableFolder, tableName);
}

// A file that cannot be read is reported and the rest still load, so the tables come in even
// without Params.tsv.
SheetLoadReport ParameterSheet::Load(const std::filesystem::path& contentRoot, ParameterStore& store) {
  namespace fs = std::filesystem;
  // Without this, values from an earlier load would win over the new ones as duplicates.
  store.Clear();
  SheetLoadReport report;
  // Every read goes through the content root, so a link under params/ cannot lead elsewhere.
  const engine::ContentRoot content(contentRoot);
  const std::string paramsLabel = "params/Params.tsv";
  if (auto text = content.ReadText(paramsLabel)) {
    report.Merge(LoadParameters(*text, paramsLabel, store));
  } else {
    Reporter(paramsLabel, report).Error(0, fmt::format("cannot read {}", (contentRoot / paramsLabel).string()));
  }

  for (const std::string& label : content.ListFiles(kTableFolder, ".tsv")) {
    if (auto text = content.ReadText(label)) {
      // The table takes the file's name without its ending: params/tables/JobTbl.tsv gives JobTbl.
      report.Merge(LoadTable(*text, label, fs::path(label).stem().string(), store));
    } else {
      Reporter(label, report).Error(0, fmt::format("cannot read {}", (contentRoot / label).string()));
    }
  }
  kLog.Info(fmt::format("loaded {} parameters and {} tables from {} ({} errors)", report.parameters, report.tables,
                        (contentRoot / "params").string(), report.ErrorCount()));
  return report;
}

}  // namespace story
