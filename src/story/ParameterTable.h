#pragma once
// A parameter table: rows in the order the sheet lists them, each row a key and one typed value
// per column of the table.
//
// A table read from a file keeps the file's text as one buffer: keys and texts are spans of it,
// numbers and booleans sit in a flat array of words, a row is only its position. A text written
// at run time goes into a pool beside the buffer; the sheet's value of a cell is put aside only
// when the cell is first written, so a table is not held twice to know its defaults.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "story/NameIndex.h"
#include "story/Tsv.h"
#include "story/Value.h"

namespace story {

// Where a text lives: a span of the owner's buffer, or (kPooled set in size) an entry of its
// pool of texts written since.
struct TextRef {
  static constexpr uint32_t kPooled = 0x80000000u;
  uint32_t offset = 0;
  uint32_t size = 0;
  bool Pooled() const { return (size & kPooled) != 0; }
  friend bool operator==(const TextRef&, const TextRef&) = default;
};

// The texts of a table or of the parameters: the loaded file's bytes, never changed, and a pool
// whose entries are reused once the value holding them is reset.
class TextStore {
 public:
  std::string_view View(TextRef ref) const {
    if (ref.Pooled()) [[unlikely]]
      return pool_[ref.offset];
    if (ref.offset >= buffer_.size()) [[unlikely]]
      return lent_.substr(ref.offset - buffer_.size(), ref.size);
    return std::string_view(buffer_.data() + ref.offset, ref.size);
  }
  // A text of its own in the pool.
  TextRef Add(std::string_view text);
  // Writes text into the pool entry ref names when `owned` (the entry is the value's own),
  // otherwise into a new entry that ref then names.
  void Write(TextRef& ref, std::string_view text, bool owned);
  // The pool entry may be reused.
  void Release(TextRef ref);
  // Appends a file's text; spans of it are offset by the size the buffer had before.
  void AppendBuffer(std::string text);
  // While a file is being read, its text is read where the parser holds it, as if it had been
  // appended already; AppendBuffer(text) then ends the loan without copying.
  void Lend(std::string_view text) { lent_ = text; }
  uint32_t BufferSize() const { return static_cast<uint32_t>(buffer_.size()); }
  std::string_view Buffer() const { return buffer_; }
  void Clear();

 private:
  std::string buffer_;
  std::string_view lent_;
  std::deque<std::string> pool_;  // a deque: views of an entry outlive the growth of the pool
  std::vector<uint32_t> free_;
};

// One value as words: a number or boolean in the first, a text as a TextRef over both.
struct CellWords {
  uint32_t w[2] = {0, 0};
};

// The words a value of the type takes in a row.
constexpr uint32_t WordsOf(ValueType type) { return type == ValueType::String ? 2 : 1; }
// The value the words of the type hold.
Value ReadCell(ValueType type, const uint32_t* words, const TextStore& texts);
// Whether the words hold this value (of the same type).
bool CellEquals(ValueType type, const uint32_t* words, const TextStore& texts, const Value& value);
// Writes a value of the type into the words. A text goes into the pool: into the entry the words
// name when `owned`, or a new one.
void WriteCell(ValueType type, uint32_t* words, TextStore& texts, const Value& value, bool owned);

struct ParameterColumn {
  std::string name;
  ValueType type = ValueType::String;
};

class ParameterTable;

// A row of a table: a view of the table at one position, cheap to copy. It reads the current
// values and stays valid as long as its table.
class ParameterRow {
 public:
  std::string_view Key() const;
  // The line of the table's file that defined the row; 0 for a row not read from a file.
  int Line() const;
  // The field's value, or nothing when the table has no such column.
  std::optional<Value> Find(std::string_view field) const;
  bool Has(std::string_view field) const;

  // Fields in column order.
  size_t FieldCount() const;
  const std::string& FieldName(size_t index) const;
  Value FieldValue(size_t index) const;

  // Typed reads for callers that know the table; a missing field or another type gives 0/false/"".
  int GetInt(std::string_view field) const;
  bool GetBool(std::string_view field) const;
  // Valid until the field is written again.
  std::string_view GetString(std::string_view field) const;

  size_t Index() const { return index_; }
  // Two rows are equal when they are the same row of the same table.
  friend bool operator==(const ParameterRow&, const ParameterRow&) = default;

 private:
  friend class ParameterTable;
  ParameterRow(const ParameterTable* table, uint32_t index) : table_(table), index_(index) {}

  const ParameterTable* table_ = nullptr;
  uint32_t index_ = 0;
};

class ParameterTable {
 public:
  ParameterTable(std::string name, std::vector<ParameterColumn> columns);
  ParameterTable(ParameterTable&&) = default;
  ParameterTable& operator=(ParameterTable&&) = default;
  ParameterTable(const ParameterTable&) = delete;
  ParameterTable& operator=(const ParameterTable&) = delete;

  const std::string& Name() const { return name_; }
  const std::vector<ParameterColumn>& Columns() const { return columns_; }
  // Position of a column, or -1.
  int ColumnIndex(std::string_view field) const;

  size_t Size() const { return keys_.size(); }
  bool Empty() const { return keys_.empty(); }
  std::optional<ParameterRow> FindRow(std::string_view key) const;
  ParameterRow RowAt(size_t index) const { return ParameterRow(this, static_cast<uint32_t>(index)); }

  // Rows in table order.
  class Iterator {
   public:
    using value_type = ParameterRow;
    using reference = ParameterRow;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    Iterator() = default;
    Iterator(const ParameterTable* table, uint32_t index) : table_(table), index_(index) {}
    ParameterRow operator*() const { return table_->RowAt(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const ParameterTable* table_ = nullptr;
    uint32_t index_ = 0;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, static_cast<uint32_t>(keys_.size())); }

  // Appends a row while the table is being built; one value per column, each of the column's type.
  // False (nothing added) for a key already present or values that do not fit the columns.
  bool AddRow(std::string_view key, const std::vector<Value>& values, int line = 0);
  // Room for this many rows, for a loader that knows how many may come.
  void Reserve(size_t rows);

 private:
  friend class ParameterRow;
  friend class ParameterStore;
  friend class ParameterSheet;

  // The words of a field; `column` is a valid column index.
  const uint32_t* Words(uint32_t row, size_t column) const {
    return &words_[static_cast<size_t>(row) * stride_ + wordAt_[column]];
  }
  uint32_t* MutableWords(uint32_t row, size_t column) {
    return &words_[static_cast<size_t>(row) * stride_ + wordAt_[column]];
  }
  std::string_view KeyText(uint32_t row) const { return texts_.View(keys_[row]); }
  // The column whose first word is at this place of the words.
  size_t ColumnOfWord(size_t at) const;

  // Building from a file's text: cells and the key are given as words naming spans of that text
  // (which AdoptText hands over once every row is in), or pool entries. False for a key already
  // present; `existing` is then that row.
  bool AddLoadedRow(TextRef key, uint32_t hash, const uint32_t* words, int line, uint32_t* existing);
  void AdoptText(std::string text) { texts_.AppendBuffer(std::move(text)); }

  // Writes a value of the column's type; false when the field held it already. The sheet's value
  // is put aside on the first change.
  bool Write(uint32_t row, size_t column, const Value& value);
  // Every written field back to the sheet's value; calls changed() for each that differed.
  template <class Changed>
  void ResetToSheet(Changed&& changed);
  // Calls f(row, column, value) for each field whose value differs from the sheet's.
  template <class F>
  void ForEachChanged(F&& f) const;

  std::string name_;
  std::vector<ParameterColumn> columns_;
  std::vector<uint32_t> wordAt_;  // per column: its first word in a row
  uint32_t stride_ = 0;           // words a row takes
  NameIndex columnIndex_;
  std::vector<uint32_t> words_;
  std::vector<TextRef> keys_;
  NameIndex rowIndex_;
  TextStore texts_;
  int LineOf(uint32_t row) const;

  // The line of each row whose key is not a span of the buffer.
  std::unordered_map<uint32_t, int> lines_;
  // The buffer's row lines, worked out when a line is first asked for.
  mutable TsvRowLines rowLines_;
  // The sheet's words of every field written since the load, by its first word's place.
  std::unordered_map<uint32_t, CellWords> sheet_;
  std::vector<uint64_t> written_;  // a bit per word: the field has its sheet value in sheet_
};

template <class Changed>
void ParameterTable::ResetToSheet(Changed&& changed) {
  for (const auto& [at, sheet] : sheet_) {
    const ValueType type = columns_[ColumnOfWord(at)].type;
    uint32_t* words = &words_[at];
    const bool differs = ReadCell(type, words, texts_) != ReadCell(type, sheet.w, texts_);
    // A written text is the field's own pool entry.
    if (type == ValueType::String) texts_.Release(TextRef{words[0], words[1]});
    std::copy_n(sheet.w, WordsOf(type), words);
    if (differs) changed();
  }
  sheet_.clear();
  written_.clear();
}

template <class F>
void ParameterTable::ForEachChanged(F&& f) const {
  for (const auto& [at, sheet] : sheet_) {
    const size_t column = ColumnOfWord(at);
    const ValueType type = columns_[column].type;
    const Value now = ReadCell(type, &words_[at], texts_);
    if (now == ReadCell(type, sheet.w, texts_)) continue;
    f(static_cast<uint32_t>(at / stride_), column, now);
  }
}

}  // namespace story
