#include "story/Tsv.h"

#include <algorithm>

namespace story {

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
