#pragma once
// Tab-separated UTF-8 text as a spreadsheet exports it: one row a line, cells split by tabs,
// a cell may be quoted ("a""b") to hold tabs, quotes or line breaks.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"

namespace story {

struct TsvRow {
  int line = 0;  // 1-based line where the row starts
  std::vector<std::string> cells;
  std::vector<int> columns;  // per cell: the 1-based character column on `line` where it starts, or 0

  // Where a cell starts, or 0 past the end of the row.
  int Column(size_t index) const { return index < columns.size() ? columns[index] : 0; }

  // The cell at index, or empty text past the end of the row.
  const std::string& Cell(size_t index) const;
  bool IsBlank() const;  // no cell holds anything
};

struct TsvTable {
  std::vector<TsvRow> rows;
  engine::Diagnostics errors;  // the rows that could not be read, named by `file`
};

// Strips a UTF-8 byte-order mark and accepts both LF and CRLF line ends. `file` names the
// text in the diagnostics.
TsvTable ParseTsv(std::string_view text, std::string_view file = {});

}  // namespace story
