#pragma once
// Tab-separated UTF-8 text as a spreadsheet exports it: one row a line, cells split by tabs,
// a cell may be quoted ("a""b") to hold tabs, quotes or line breaks.
//
// The text is copied once into the table and every cell is a view into it: a table of a hundred
// thousand rows is one buffer and one array of cell spans, not a string per cell, and a story,
// which keeps its rows as long as it plays, keeps only where each row starts. Only a quoted
// cell that must be rewritten ("" for a quote, CRLF inside it, text after its closing quote) has
// its own copy, in a second buffer. Character columns, needed for diagnostics only, are counted
// when asked for.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"

namespace story {

struct TsvRow;

// A cell that holds text (empty cells are not kept): a byte range of the table's text, or of its
// rewritten cells.
struct TsvCell {
  uint32_t offset = 0;  // where the text starts: after the opening quote, or in the rewritten cells
  uint32_t size = 0;
  uint16_t index = 0;  // the cell's place in its row
  uint8_t quoted = 0;  // 1 when a quote opens it
  uint8_t rewritten = 0;
};

// The bytes and cell spans of one parsed text; rows and the views they hand out point into it,
// so it lives as long as they do and never moves (it is held by pointer).
class TsvStorage {
 public:
  // A row has at most this many cells; the rest of a longer one is dropped with an error.
  static constexpr size_t kMaxCells = UINT16_MAX;

  explicit TsvStorage(std::string text) : text_(std::move(text)) {}
  TsvStorage(const TsvStorage&) = delete;
  TsvStorage& operator=(const TsvStorage&) = delete;

  // The text ready to be read: without a UTF-8 byte-order mark; empty, with the error in
  // `errors`, when it is UTF-16 or larger than 4 GiB; a part that is not UTF-8 is reported too.
  static std::unique_ptr<TsvStorage> Prepare(std::string text, std::string_view file, engine::Diagnostics& errors);
  // The same for a text the storage copies; a byte-order mark is left out of the copy.
  static std::unique_ptr<TsvStorage> PrepareCopy(std::string_view text, std::string_view file,
                                                 engine::Diagnostics& errors);
  // Reads the rows in order without keeping them, for a reader that keeps what it needs of them
  // (a story keeps where its rows start): `row` sees each row, whose cells are valid during the
  // call only. The rows' problems go to `errors`. Once per storage.
  void ReadRows(std::string_view file, engine::Diagnostics& errors, const std::function<void(const TsvRow&)>& row);
  // Line ends in the text, the most rows it can hold less one.
  size_t LineEnds() const;

  std::string_view Text() const { return text_; }
  // The text as it was given (without a byte-order mark), for a reader that builds from it again:
  // a text refused as UTF-16 or too large is read as empty but kept here, so that building again
  // refuses it again.
  std::string_view Source() const { return refused_.empty() ? std::string_view(text_) : refused_; }
  // Hands the text over to a reader that keeps it; the storage is empty afterwards.
  std::string TakeText() {
    cells_.clear();
    rewritten_.clear();
    writtenAt_.clear();
    return std::move(text_);
  }
  std::string_view View(const TsvCell& cell) const {
    return std::string_view(cell.rewritten ? rewritten_ : text_).substr(cell.offset, cell.size);
  }
  const TsvCell& Cell(size_t index) const { return cells_[index]; }
  // Where a cell's text starts in the text as written, after its opening quote.
  uint32_t WrittenOffset(const TsvCell& cell) const;
  // The 1-based character column of a byte on the line of `rowStart`, or 0 when a line break
  // lies between them (the cell follows a multi-line cell).
  int ColumnOf(uint32_t rowStart, uint32_t offset) const;
  // A cell of the row that starts at `rowStart`, read from the text itself, so that a table that
  // keeps its rows long (a story) need not keep their cells; empty past the end of the row.
  std::string_view CellIn(uint32_t rowStart, size_t index) const;
  // Several cells of the row in one pass along it: out[k] is the cell of indices[k] (-1: empty).
  void CellsIn(uint32_t rowStart, std::span<const int> indices, std::span<std::string_view> out) const;
  // Where that cell starts (as TsvRow::Column), 0 past the end of the row or after a line break.
  int ColumnIn(uint32_t rowStart, size_t index) const;
  // Frees the cell spans once the rows are read; CellIn and ColumnIn still read every cell.
  void DropCells();
  // Bytes held, for memory accounting.
  size_t Bytes() const {
    return text_.capacity() + refused_.capacity() + rewritten_.capacity() + cells_.capacity() * sizeof(TsvCell) +
           writtenAt_.capacity() * sizeof(writtenAt_[0]);
  }

 private:
  friend class TsvParser;
  std::string_view CellFrom(size_t at) const;
  friend void ReadTable(struct TsvTable& table, std::string_view file);
  std::string text_;
  std::string refused_;
  std::string rewritten_;
  std::vector<TsvCell> cells_;
  std::vector<std::pair<uint32_t, uint32_t>> writtenAt_;  // rewritten offset -> offset as written, in order
};

// A row: its cells are the ones between firstCell and firstCell + stored of its storage, in
// order of their index; the cells between them are empty.
struct TsvRow {
  int line = 0;        // 1-based line where the row starts
  uint32_t start = 0;  // byte offset of the row in the text
  uint32_t firstCell = 0;
  uint16_t stored = 0;  // cells that hold text
  uint16_t size = 0;    // cells, empty ones included
  const TsvStorage* storage = nullptr;

  size_t Size() const { return size; }
  // The cell at index, or empty text past the end of the row.
  std::string_view Cell(size_t index) const;
  // Where a cell starts (1-based character column on `line`), or 0 past the end of the row or
  // after a line break inside an earlier cell.
  int Column(size_t index) const;
  bool IsBlank() const;  // no cell holds anything
  // Every cell, empty ones included, in order.
  std::vector<std::string_view> Cells() const;
  // Calls f(index, text) for each cell that holds text, in order, while f returns true.
  template <class F>
  void ForEachCell(F&& f) const {
    for (uint32_t k = firstCell, end = firstCell + stored; k < end; ++k) {
      const TsvCell& cell = storage->Cell(k);
      if (!f(static_cast<size_t>(cell.index), storage->View(cell))) return;
    }
  }
};

// The columns of a row's cells asked for from left to right, counted along the row once.
class TsvColumnCounter {
 public:
  explicit TsvColumnCounter(const TsvRow& row) : row_(row), at_(row.start) {}
  int Column(size_t index);

 private:
  const TsvRow& row_;
  uint32_t at_;     // counted up to here
  int column_ = 1;  // the column of the byte at at_, 0 after a line break
};

// The line of the row a byte of a text belongs to, counted as the parser counts lines, for a
// reader that kept no rows: the rows are read again the first time it is asked (diagnostics ask).
class TsvRowLines {
 public:
  // `text` is the same text at every call.
  int LineAt(std::string_view text, uint32_t offset);

 private:
  std::vector<std::pair<uint32_t, int>> starts_;  // where each row starts, and its line
};

struct TsvTable {
  std::unique_ptr<TsvStorage> storage;
  std::vector<TsvRow> rows;
  engine::Diagnostics errors;  // the rows that could not be read, named by `file`
};

// Strips a UTF-8 byte-order mark and accepts both LF and CRLF line ends. `file` names the
// text in the diagnostics.
TsvTable ParseTsv(std::string_view text, std::string_view file = {});
// The same for text the table may keep as it is, without a copy (a file just read).
TsvTable ParseTsvText(std::string text, std::string_view file = {});

}  // namespace story
