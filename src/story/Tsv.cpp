#include "story/Tsv.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "engine/Utf8.h"

namespace story {
namespace {

// A spreadsheet saves "Unicode text" as UTF-16: a byte-order mark, or a zero beside every
// letter of the Latin alphabet.
bool LooksLikeUtf16(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return false;
  const size_t zeros = static_cast<size_t>(std::count(text.begin(), text.end(), '\0'));
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || (!text.empty() && zeros * 4 > text.size());
}

// Older tools save legacy encodings; say which one the bytes look like, at the first byte that
// is not UTF-8.
std::optional<engine::Diagnostic> EncodingProblem(std::string_view text, std::string_view file) {
  if (engine::IsUtf8(text)) return std::nullopt;
  const size_t bad = engine::FirstNonUtf8Byte(text);
  if (bad == std::string_view::npos) return std::nullopt;
  // Two-byte legacy encodings pair a lead byte above 0x80 with a second byte of 0x40 or more.
  size_t pairs = 0, singles = 0;
  for (size_t i = bad; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x40) {
      ++pairs;
      ++i;
    } else {
      ++singles;
    }
  }
  const char* looks = pairs > singles ? "GBK, Big5 or Shift_JIS, a legacy Chinese or Japanese encoding"
                                      : "Latin-1 or Windows-1252";
  const engine::TextPosition at = engine::PositionOf(text, bad);
  return engine::Diagnostic::Error(std::string(file), at.line,
                                   fmt::format("the file is not UTF-8 (it looks like {}); save it as UTF-8", looks),
                                   at.column);
}

}  // namespace

// The end of the cell that starts at i, as the parser reads it: past a quoted part and whatever
// follows it up to the separator.
// The first tab or line end at or after i, or the text's end. Eight bytes at a time: none of
// the three is a byte of a longer UTF-8 letter, and all are below 0x0E.
static size_t PlainCellEnd(std::string_view text, size_t i) {
  const size_t n = text.size();
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  if (i < n && text[i] == '\t') return i;  // most cells of a story's rows are empty
  while (i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // A byte below 0x0E makes its high bit show here; rare control bytes are read one by one.
    if (((word - kOnes * 0x0E) & ~word & kHigh) != 0) break;
    i += 8;
  }
  while (i < n && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

// Counted in blocks a byte-wide counter holds, which the compiler turns into wide compares.
static size_t CountLineEnds(std::string_view text) {
  size_t total = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t end = std::min(text.size(), i + 255);
    uint8_t block = 0;
    for (; i < end; ++i) block = static_cast<uint8_t>(block + (text[i] == '\n'));
    total += block;
  }
  return total;
}

static size_t CellEnd(std::string_view text, size_t i) {
  const size_t n = text.size();
  if (i < n && text[i] == '"') {
    for (++i; i < n; ++i) {
      if (text[i] != '"') continue;
      if (i + 1 < n && text[i + 1] == '"') {
        ++i;
        continue;
      }
      ++i;
      break;
    }
  }
  return PlainCellEnd(text, i);
}

enum class KeepCells { Yes, No };

class TsvParser {
 public:
  TsvParser(TsvStorage& storage, std::string_view file, engine::Diagnostics& errors,
            const std::function<void(const TsvRow&)>& onRow, KeepCells keep)
      : storage_(storage), file_(file), errors_(errors), onRow_(onRow), keep_(keep) {}

  void Run() {
    TsvStorage& storage = storage_;
    const std::string_view text = storage.text_;
    const size_t n = text.size();
    size_t i = 0;
    int line = 1;
    while (i < n) {
      TsvRow row;
      row.line = line;
      row.start = static_cast<uint32_t>(i);
      row.firstCell = static_cast<uint32_t>(storage.cells_.size());
      row.storage = &storage;
      size_t cells = 0;  // of this row, empty ones included
      bool tooMany = false;
      const auto add = [&](TsvCell cell) {
        if (cells >= TsvStorage::kMaxCells) {
          tooMany = true;
          return;
        }
        cell.index = static_cast<uint16_t>(cells++);
        if (cell.size == 0) return;  // an empty cell reads as one without being kept
        storage.cells_.push_back(cell);
        ++row.stored;
      };
      bool rowDone = false;
      while (!rowDone) {
        TsvCell cell;
        if (text[i] == '"') {
          if (!Quoted(storage, i, line, cell)) {
            // Unterminated: the rest of the text is the cell.
            add(cell);
            errors_.push_back(engine::Diagnostic::Error(std::string(file_), row.line, "unterminated quoted cell",
                                                              storage.ColumnOf(row.start, WrittenStart(storage, cell))));
            i = n;
            break;
          }
        } else {
          const size_t j = PlainCellEnd(text, i);
          cell.offset = static_cast<uint32_t>(i);
          cell.size = static_cast<uint32_t>(j - i);
          i = j;
        }
        add(cell);
        if (i >= n) {
          rowDone = true;
        } else if (text[i] == '\t') {
          ++i;
          // A tab at the very end still opens an (empty) cell.
          if (i >= n) {
            add(TsvCell{});
            rowDone = true;
          }
        } else {
          if (text[i] == '\r') ++i;
          if (i < n && text[i] == '\n') ++i;
          ++line;
          rowDone = true;
        }
      }
      row.size = static_cast<uint16_t>(cells);
      if (tooMany) {
        errors_.push_back(engine::Diagnostic::Error(
            std::string(file_), row.line,
            fmt::format("the row has more than {} cells; the cells after them are dropped", TsvStorage::kMaxCells)));
      }
      onRow_(row);
      if (keep_ == KeepCells::No) storage.cells_.clear();
    }
  }

 private:
  // Where the cell's opening quote, or its first byte, is in the text as written.
  static uint32_t WrittenStart(const TsvStorage& storage, const TsvCell& cell) {
    return storage.WrittenOffset(cell) - cell.quoted;
  }

  // The quoted cell at i, up to the tab or line end after its closing quote; false when no
  // quote closes it (the cell then holds the rest of the text).
  static bool Quoted(TsvStorage& storage, size_t& i, int& line, TsvCell& cell) {
    const std::string_view text = storage.text_;
    const size_t n = text.size();
    size_t j = i + 1;
    const size_t first = j;
    cell.offset = static_cast<uint32_t>(j);
    cell.quoted = 1;
    bool closed = false;
    bool plain = true;  // the bytes between the quotes are the cell as they stand
    size_t end = n;
    for (; j < n; ++j) {
      const char c = text[j];
      if (c == '"') {
        if (j + 1 < n && text[j + 1] == '"') {
          plain = false;
          ++j;
          continue;
        }
        closed = true;
        end = j++;
        break;
      }
      if (c == '\n') {
        ++line;
      } else if (c == '\r' && j + 1 < n && text[j + 1] == '\n') {
        plain = false;
      }
    }
    // Anything after the closing quote up to the separator belongs to the cell as written.
    size_t after = j;
    if (closed) {
      after = PlainCellEnd(text, after);
    }
    if (plain && after == j) {
      cell.size = static_cast<uint32_t>(end - first);
    } else {
      std::string& out = storage.rewritten_;
      const size_t from = out.size();
      for (size_t k = first; k < end; ++k) {
        if (text[k] == '"') {
          ++k;  // "" stands for one quote
        } else if (text[k] == '\r' && k + 1 < end && text[k + 1] == '\n') {
          continue;
        }
        out += text[k];
      }
      out.append(text.substr(j, after - j));
      cell.offset = static_cast<uint32_t>(from);
      cell.size = static_cast<uint32_t>(out.size() - from);
      cell.rewritten = 1;
      if (cell.size > 0) storage.writtenAt_.emplace_back(cell.offset, static_cast<uint32_t>(first));
    }
    i = closed ? after : n;
    return closed;
  }

  TsvStorage& storage_;
  std::string_view file_;
  engine::Diagnostics& errors_;
  const std::function<void(const TsvRow&)>& onRow_;
  KeepCells keep_;
};

uint32_t TsvStorage::WrittenOffset(const TsvCell& cell) const {
  if (!cell.rewritten) return cell.offset;
  const auto it = std::lower_bound(writtenAt_.begin(), writtenAt_.end(), cell.offset,
                                   [](const std::pair<uint32_t, uint32_t>& p, uint32_t v) { return p.first < v; });
  return it != writtenAt_.end() && it->first == cell.offset ? it->second : 0;
}

int TsvStorage::ColumnOf(uint32_t rowStart, uint32_t offset) const {
  int column = 1;
  for (size_t k = rowStart; k < offset && k < text_.size(); ++k) {
    const char c = text_[k];
    if (c == '\n') return 0;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') ++column;
  }
  return column;
}

namespace {

// Where cell `index` of the row at `start` begins in the text, its opening quote included, or
// npos past the end of the row.
size_t CellStart(std::string_view text, size_t start, size_t index) {
  size_t at = start;
  for (size_t k = 0; k < index; ++k) {
    at = CellEnd(text, at);
    if (at >= text.size() || text[at] != '\t') return std::string_view::npos;
    ++at;
  }
  return at;
}

}  // namespace

std::string_view TsvStorage::CellIn(uint32_t rowStart, size_t index) const {
  return CellFrom(CellStart(text_, rowStart, index));
}

void TsvStorage::CellsIn(uint32_t rowStart, std::span<const int> indices, std::span<std::string_view> out) const {
  int last = -1;
  for (size_t k = 0; k < indices.size() && k < out.size(); ++k) {
    out[k] = {};
    last = std::max(last, indices[k]);
  }
  const std::string_view text = text_;
  size_t at = rowStart;
  for (int index = 0; index <= last; ++index) {
    // A plain cell is read once: its end is where the next one starts.
    const bool quoted = at < text.size() && text[at] == '"';
    const size_t end = quoted ? CellEnd(text, at) : PlainCellEnd(text, at);
    for (size_t k = 0; k < indices.size() && k < out.size(); ++k)
      if (indices[k] == index) out[k] = quoted ? CellFrom(at) : text.substr(at, end - at);
    at = end;
    if (at >= text.size() || text[at] != '\t') return;
    ++at;
  }
}

// The cell that starts at `at` (npos or the end of the text: none).
std::string_view TsvStorage::CellFrom(size_t at) const {
  const std::string_view text = text_;
  if (at >= text.size()) return {};
  if (text[at] != '"') return text.substr(at, PlainCellEnd(text, at) - at);
  const auto first = static_cast<uint32_t>(at + 1);
  // Rewritten cells follow each other in the second buffer in the order of the text.
  const auto it = std::lower_bound(writtenAt_.begin(), writtenAt_.end(), first,
                                   [](const std::pair<uint32_t, uint32_t>& p, uint32_t v) { return p.second < v; });
  if (it != writtenAt_.end() && it->second == first) {
    const size_t end = it + 1 != writtenAt_.end() ? (it + 1)->first : rewritten_.size();
    return std::string_view(rewritten_).substr(it->first, end - it->first);
  }
  // As written between its quotes: it holds no quote of its own, and an unclosed one runs to
  // the end of the text.
  const size_t close = text.find('"', first);
  return text.substr(first, close == std::string_view::npos ? std::string_view::npos : close - first);
}

int TsvStorage::ColumnIn(uint32_t rowStart, size_t index) const {
  const size_t at = CellStart(text_, rowStart, index);
  return at == std::string_view::npos ? 0 : ColumnOf(rowStart, static_cast<uint32_t>(at));
}

void TsvStorage::DropCells() {
  cells_.clear();
  cells_.shrink_to_fit();
}

std::string_view TsvRow::Cell(size_t index) const {
  for (uint32_t k = firstCell, end = firstCell + stored; k < end; ++k) {
    const TsvCell& cell = storage->Cell(k);
    if (cell.index == index) return storage->View(cell);
    if (cell.index > index) break;
  }
  return {};
}

int TsvRow::Column(size_t index) const {
  if (index >= size) return 0;
  for (uint32_t k = firstCell, end = firstCell + stored; k < end; ++k) {
    const TsvCell& cell = storage->Cell(k);
    if (cell.index == index) return storage->ColumnOf(start, storage->WrittenOffset(cell) - cell.quoted);
    if (cell.index > index) break;
  }
  // An empty cell is not kept: find where it starts by reading the row's cells up to it.
  const std::string_view text = storage->Text();
  size_t at = start;
  for (size_t k = 0; k < index; ++k) {
    at = CellEnd(text, at);
    if (at >= text.size() || text[at] != '\t') return 0;
    ++at;
  }
  return storage->ColumnOf(start, static_cast<uint32_t>(at));
}

std::vector<std::string_view> TsvRow::Cells() const {
  std::vector<std::string_view> cells(size);
  ForEachCell([&](size_t index, std::string_view text) {
    cells[index] = text;
    return true;
  });
  return cells;
}

int TsvColumnCounter::Column(size_t index) {
  const TsvStorage& storage = *row_.storage;
  for (uint32_t k = row_.firstCell, end = row_.firstCell + row_.stored; k < end; ++k) {
    const TsvCell& cell = storage.Cell(k);
    if (cell.index < index) continue;
    if (cell.index > index) break;
    const uint32_t offset = storage.WrittenOffset(cell) - cell.quoted;
    if (offset < at_) return row_.Column(index);  // asked out of order
    const std::string_view text = storage.Text();
    for (; at_ < offset && at_ < text.size(); ++at_) {
      const char c = text[at_];
      if (c == '\n') column_ = 0;
      if (column_ > 0 && (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') ++column_;
    }
    return column_;
  }
  return row_.Column(index);
}

bool TsvRow::IsBlank() const {
  // By hand: find_first_not_of looks each byte up in the set with a call of its own.
  for (uint32_t k = firstCell, end = firstCell + stored; k < end; ++k) {
    for (const char c : storage->View(storage->Cell(k)))
      if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

std::unique_ptr<TsvStorage> TsvStorage::PrepareCopy(std::string_view text, std::string_view file,
                                                    engine::Diagnostics& errors) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return Prepare(std::string(text), file, errors);
}

std::unique_ptr<TsvStorage> TsvStorage::Prepare(std::string owned, std::string_view file,
                                                engine::Diagnostics& errors) {
  if (owned.starts_with("\xEF\xBB\xBF")) owned.erase(0, 3);
  const std::string_view text = owned;
  const auto refuse = [&owned] {
    auto storage = std::make_unique<TsvStorage>(std::string());
    storage->refused_ = std::move(owned);
    return storage;
  };
  if (LooksLikeUtf16(text)) {
    // Every other byte is 0: no row would read as written.
    errors.push_back(engine::Diagnostic::Error(
        std::string(file), 1, "the file is UTF-16 (a spreadsheet's Unicode text export), not UTF-8; save it as UTF-8",
        1));
    return refuse();
  }
  if (text.size() >= UINT32_MAX) {
    errors.push_back(engine::Diagnostic::Error(std::string(file), 0, "the file is larger than 4 GiB"));
    return refuse();
  }
  if (auto problem = EncodingProblem(text, file)) errors.push_back(std::move(*problem));
  return std::make_unique<TsvStorage>(std::move(owned));
}

void TsvStorage::ReadRows(std::string_view file, engine::Diagnostics& errors,
                          const std::function<void(const TsvRow&)>& row) {
  TsvParser(*this, file, errors, row, KeepCells::No).Run();
  DropCells();
}

int TsvRowLines::LineAt(std::string_view text, uint32_t offset) {
  if (starts_.empty() && !text.empty()) {
    TsvStorage storage{std::string(text)};
    engine::Diagnostics ignored;
    storage.ReadRows({}, ignored, [this](const TsvRow& row) { starts_.emplace_back(row.start, row.line); });
  }
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset,
                                   [](uint32_t at, const std::pair<uint32_t, int>& row) { return at < row.first; });
  return it == starts_.begin() ? 0 : std::prev(it)->second;
}

size_t TsvStorage::LineEnds() const { return CountLineEnds(text_); }

// Keeps every row and cell of the prepared storage.
void ReadTable(TsvTable& table, std::string_view file) {
  TsvStorage& storage = *table.storage;
  // Line ends bound the rows from above (a quoted cell may hold some); rows most often hold a
  // command and one or two more cells.
  const size_t lines = storage.LineEnds() + 1;
  table.rows.reserve(lines);
  storage.cells_.reserve(lines * 2);
  const std::function<void(const TsvRow&)> keep = [&table](const TsvRow& row) { table.rows.push_back(row); };
  TsvParser(storage, file, table.errors, keep, KeepCells::Yes).Run();
}

TsvTable ParseTsv(std::string_view text, std::string_view file) {
  TsvTable table;
  table.storage = TsvStorage::PrepareCopy(text, file, table.errors);
  ReadTable(table, file);
  return table;
}

TsvTable ParseTsvText(std::string owned, std::string_view file) {
  TsvTable table;
  table.storage = TsvStorage::Prepare(std::move(owned), file, table.errors);
  ReadTable(table, file);
  return table;
}

}  // namespace story
