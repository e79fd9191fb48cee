#include "story/Tsv.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

namespace story {
namespace {

// The length of the UTF-8 sequence at i, or 0 when the bytes there are not one.
size_t Utf8SequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

// A spreadsheet saves "Unicode text" as UTF-16: a byte-order mark, or a zero beside every
// letter of the Latin alphabet.
bool LooksLikeUtf16(std::string_view text) {
  const size_t zeros = static_cast<size_t>(std::count(text.begin(), text.end(), '\0'));
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || (!text.empty() && zeros * 4 > text.size());
}

// Older tools save legacy encodings; say which one the bytes look like, at the first byte that
// is not UTF-8.
std::optional<engine::Diagnostic> EncodingProblem(std::string_view text, std::string_view file) {
  size_t bad = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceAt(text, i);
    if (length == 0) {
      bad = i;
      break;
    }
    i += length;
  }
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

class TsvParser {
 public:
  TsvParser(TsvTable& table, std::string_view file) : table_(table), file_(file) {}

  void Run() {
    TsvStorage& storage = *table_.storage;
    const std::string_view text = storage.text_;
    const size_t n = text.size();
    // A rough guess keeps the arrays from growing many times over a long file.
    storage.cells_.reserve(n / 8 + 1);
    table_.rows.reserve(n / 32 + 1);
    size_t i = 0;
    int line = 1;
    while (i < n) {
      TsvRow row;
      row.line = line;
      row.start = static_cast<uint32_t>(i);
      row.firstCell = static_cast<uint32_t>(storage.cells_.size());
      row.storage = &storage;
      bool rowDone = false;
      while (!rowDone) {
        TsvCell cell;
        if (text[i] == '"') {
          if (!Quoted(storage, i, line, cell)) {
            // Unterminated: the rest of the text is the cell.
            storage.cells_.push_back(cell);
            ++row.cellCount;
            table_.errors.push_back(engine::Diagnostic::Error(std::string(file_), row.line, "unterminated quoted cell",
                                                              storage.ColumnOf(row.start, cell.offset - 1)));
            i = n;
            break;
          }
        } else {
          size_t j = i;
          while (j < n && text[j] != '\t' && text[j] != '\n' && text[j] != '\r') ++j;
          cell.offset = static_cast<uint32_t>(i);
          cell.size = static_cast<uint32_t>(j - i);
          i = j;
        }
        storage.cells_.push_back(cell);
        ++row.cellCount;
        if (i >= n) {
          rowDone = true;
        } else if (text[i] == '\t') {
          ++i;
          // A tab at the very end still opens an (empty) cell.
          if (i >= n) {
            TsvCell empty;
            empty.offset = static_cast<uint32_t>(i);
            storage.cells_.push_back(empty);
            ++row.cellCount;
            rowDone = true;
          }
        } else {
          if (text[i] == '\r') ++i;
          if (i < n && text[i] == '\n') ++i;
          ++line;
          rowDone = true;
        }
      }
      table_.rows.push_back(row);
    }
  }

 private:
  // The quoted cell at i, up to the tab or line end after its closing quote; false when no
  // quote closes it (the cell then holds the rest of the text).
  static bool Quoted(TsvStorage& storage, size_t& i, int& line, TsvCell& cell) {
    const std::string_view text = storage.text_;
    const size_t n = text.size();
    size_t j = i + 1;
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
      while (after < n && text[after] != '\t' && text[after] != '\n' && text[after] != '\r') ++after;
    }
    if (plain && after == j) {
      cell.size = static_cast<uint32_t>(end - cell.offset);
    } else {
      std::string& out = storage.rewritten_;
      cell.rewritten = static_cast<uint32_t>(out.size());
      for (size_t k = cell.offset; k < end; ++k) {
        if (text[k] == '"') {
          ++k;  // "" stands for one quote
        } else if (text[k] == '\r' && k + 1 < end && text[k + 1] == '\n') {
          continue;
        }
        out += text[k];
      }
      out.append(text.substr(j, after - j));
      cell.size = static_cast<uint32_t>(out.size() - cell.rewritten);
    }
    i = closed ? after : n;
    return closed;
  }

  TsvTable& table_;
  std::string_view file_;
};

int TsvStorage::ColumnOf(uint32_t rowStart, uint32_t cellOffset) const {
  int column = 1;
  for (size_t k = rowStart; k < cellOffset && k < text_.size(); ++k) {
    const char c = text_[k];
    if (c == '\n') return 0;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') ++column;
  }
  return column;
}

int TsvRow::Column(size_t index) const {
  if (index >= cellCount) return 0;
  const TsvCell& cell = storage->Cell(firstCell + index);
  return storage->ColumnOf(start, cell.offset - cell.quoted);
}

bool TsvRow::IsBlank() const {
  for (size_t k = 0; k < cellCount; ++k) {
    if (Cell(k).find_first_not_of(" \t\r") != std::string_view::npos) return false;
  }
  return true;
}

TsvTable ParseTsv(std::string_view text, std::string_view file) {
  TsvTable table;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (LooksLikeUtf16(text)) {
    // Every other byte is 0: no row would read as written.
    table.storage = std::make_unique<TsvStorage>(std::string_view());
    table.errors.push_back(engine::Diagnostic::Error(
        std::string(file), 1, "the file is UTF-16 (a spreadsheet's Unicode text export), not UTF-8; save it as UTF-8",
        1));
    return table;
  }
  if (text.size() >= UINT32_MAX) {
    table.storage = std::make_unique<TsvStorage>(std::string_view());
    table.errors.push_back(engine::Diagnostic::Error(std::string(file), 0, "the file is larger than 4 GiB"));
    return table;
  }
  table.storage = std::make_unique<TsvStorage>(text);
  if (auto problem = EncodingProblem(text, file)) table.errors.push_back(std::move(*problem));
  TsvParser(table, file).Run();
  return table;
}

}  // namespace story
