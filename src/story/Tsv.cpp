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

TsvTable ParseTsv(std::string_view text) {
  TsvTable table;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t i = 0;
  int line = 1;
  const size_t n = text.size();
  while (i < n) {
    TsvRow row;
    row.line = line;
    bool rowDone = false;
    while (!rowDone) {
      std::string cell;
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
          table.errors.push_back("line " + std::to_string(row.line) + ": unterminated quoted cell");
          i = n;
          row.cells.push_back(std::move(cell));
          break;
        }
        i = j;
        // Anything after the closing quote up to the separator belongs to the cell as written.
        while (i < n && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      } else {
        size_t j = i;
        while (j < n && text[j] != '\t' && text[j] != '\n' && text[j] != '\r') ++j;
        cell.assign(text.substr(i, j - i));
        i = j;
      }
      row.cells.push_back(std::move(cell));
      if (i >= n) {
        rowDone = true;
      } else if (text[i] == '\t') {
        ++i;
      } else {
        if (text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
        ++line;
        rowDone = true;
      }
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace story
