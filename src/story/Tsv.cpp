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

const std::string& TsvRow::Cell(size_t index) const {
  static const std::string kEmpty;
  return index < cells.size() ? cells[index] : kEmpty;
}

bool TsvRow::IsBlank() const {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
    return c.find_first_not_of(" \t\r") == std::string::npos;
  });
}

TsvTable ParseTsv(std::string_view text, std::string_view file) {
  TsvTable table;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (LooksLikeUtf16(text)) {
    // Every other byte is 0: no row would read as written.
    table.errors.push_back(engine::Diagnostic::Error(
        std::string(file), 1, "the file is UTF-16 (a spreadsheet's Unicode text export), not UTF-8; save it as UTF-8",
        1));
    return table;
  }
  if (auto problem = EncodingProblem(text, file)) table.errors.push_back(std::move(*problem));
  size_t i = 0;
  int line = 1;
  int column = 1;  // of the byte at i, counted in characters
  const auto advanceTo = [&](size_t to) {
    for (; i < to; ++i) {
      if (text[i] == '\n') {
        column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && text[i] != '\r') {
        ++column;
      }
    }
  };
  const size_t n = text.size();
  while (i < n) {
    TsvRow row;
    row.line = line;
    bool rowDone = false;
    while (!rowDone) {
      std::string cell;
      // A column names a place on the row's first line; a cell after a line break inside an
      // earlier cell has none.
      row.columns.push_back(line == row.line ? column : 0);
      if (i < n && text[i] == '"') {
        // Quoted cell: runs to the closing quote, "" stands for one quote.
        size_t j = i + 1;
        bool closed = false;
        while (j < n) {
          if (text[j] == '"') {
            if (j + 1 < n && text[j + 1] == '"') {
              cell += '"';
              j += 2;
              continue;
            }
            closed = true;
            ++j;
            break;
          }
          if (text[j] == '\n') ++line;
          if (!(text[j] == '\r' && j + 1 < n && text[j + 1] == '\n')) cell += text[j];
          ++j;
        }
        if (!closed) {
          table.errors.push_back(engine::Diagnostic::Error(std::string(file), row.line, "unterminated quoted cell",
                                                           row.columns.back()));
          i = n;
          row.cells.push_back(std::move(cell));
          break;
        }
        advanceTo(j);
        // Anything after the closing quote up to the separator belongs to the cell as written.
        size_t k = i;
        while (k < n && text[k] != '\t' && text[k] != '\n' && text[k] != '\r') cell += text[k++];
        advanceTo(k);
      } else {
        size_t j = i;
        while (j < n && text[j] != '\t' && text[j] != '\n' && text[j] != '\r') ++j;
        cell.assign(text.substr(i, j - i));
        advanceTo(j);
      }
      row.cells.push_back(std::move(cell));
      if (i >= n) {
        rowDone = true;
      } else if (text[i] == '\t') {
        advanceTo(i + 1);
      } else {
        if (text[i] == '\r') advanceTo(i + 1);
        if (i < n && text[i] == '\n') advanceTo(i + 1);
        ++line;
        column = 1;
        rowDone = true;
      }
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace story
