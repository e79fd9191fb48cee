#pragma once
// Tab-separated UTF-8 text as a spreadsheet exports it: one row a line, cells split by tabs,
// a cell may be quoted ("a""b") to hold tabs, quotes or line breaks.
#include <string>
#include <string_view>
#include <vector>

namespace story {

struct TsvRow {
  int line = 0;  // 1-based line where the row starts
  std::vector<std::string> cells;

  // The cell at index, or empty text past the end of the row.
  const std::string& Cell(size_t index) const;
  bool IsBlank() const;  // no cell holds anything
};

struct TsvTable {
  std::vector<TsvRow> rows;
  std::vector<std::string> errors;  // "line N: ..." for rows that could not be read
};

// Strips a UTF-8 byte-order mark and accepts both LF and CRLF line ends.
TsvTable ParseTsv(std::string_view text);

}  // namespace story
