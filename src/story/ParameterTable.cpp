/*
 * Keeps a table's cells as flat 32-bit words, converts them to and from typed values, and holds
 * the texts apart in a TextStore. Rows enter through AddRow or AddLoadedRow, and rowIndex_ refuses
 * a repeated key in both. A ParameterRow stores only its table and position, so each read by name
 * goes through ColumnIndex to the current words. Write changes a cell later: the first change
 * saves the sheet's words in sheet_ and sets a bit in written_. The two must stay in step, because
 * that bit decides whether a text may be overwritten in place.
 */
#include "story/ParameterTable.h"

#include <algorithm>
#include <bit>

#include "story/Tsv.h"

namespace story {

// The returned size is the kPooled flag alone; the length is that of the pool string. A released
// entry is reused before the pool grows.
TextRef TextStore::Add(std::string_view text) {
  uint32_t entry = 0;
  if (!free_.empty()) {
    entry = free_.back();
    free_.pop_back();
    pool_[entry].assign(text);
  } else {
    entry = static_cast<uint32_t>(pool_.size());
    pool_.emplace_back(text);
  }
  return TextRef{entry, TextRef::kPooled};
}

// Without ownership the old entry is left untouched, because the sheet's saved words may still
// name it.
void TextStore::Write(TextRef& ref, std::string_view text, bool owned) {
  if (owned && ref.Pooled()) {
    pool_[ref.offset].assign(text);
    return;
  }
  ref = Add(text);
}

// Spans of the buffer are ignored. Release an entry once only: a second release would list it
// twice in free_, and two later texts would share it.
void TextStore::Release(TextRef ref) {
  if (!ref.Pooled()) return;
  pool_[ref.offset].clear();
  pool_[ref.offset].shrink_to_fit();
  free_.push_back(ref.offset);
}

// Refs hold offsets, so they survive the buffer moving as it grows; views taken earlier may not.
void TextStore::AppendBuffer(std::string text) {
  lent_ = {};
  if (buffer_.empty()) {
    buffer_ = std::move(text);
  } else {
    buffer_ += text;
  }
}

void TextStore::Clear() {
  lent_ = {};
  buffer_.clear();
  buffer_.shrink_to_fit();
  pool_.clear();
  free_.clear();
}

Value ReadCell(ValueType type, const uint32_t* words, const TextStore& texts) {
  switch (type) {
    case ValueType::Int: return Value(std::bit_cast<int>(words[0]));
    case ValueType::Float: return Value(std::bit_cast<float>(words[0]));
    case ValueType::Bool: return Value(words[0] != 0);
    case ValueType::String: return Value(texts.View(TextRef{words[0], words[1]}));
  }
  return Value(0);
}

// Floats compare by value, not by bits: 0.0 equals -0.0, and a NaN never equals itself, so writing
// one always counts as a change.
bool CellEquals(ValueType type, const uint32_t* words, const TextStore& texts, const Value& value) {
  if (value.Type() != type) return false;
  switch (type) {
    case ValueType::Int: return std::bit_cast<int>(words[0]) == value.AsInt();
    case ValueType::Float: return std::bit_cast<float>(words[0]) == value.AsFloat();
    case ValueType::Bool: return (words[0] != 0) == value.AsBool();
    case ValueType::String: return texts.View(TextRef{words[0], words[1]}) == value.AsString();
  }
  return false;
}

// A number or boolean must leave words[1] alone: in a row, that word belongs to the next field.
void WriteCell(ValueType type, uint32_t* words, TextStore& texts, const Value& value, bool owned) {
  switch (type) {
    case ValueType::Int: words[0] = std::bit_cast<uint32_t>(value.AsInt()); return;
    case ValueType::Float: words[0] = std::bit_cast<uint32_t>(value.AsFloat()); return;
    case ValueType::Bool: words[0] = value.AsBool() ? 1 : 0; return;
    case ValueType::String: {
      TextRef ref{words[0], words[1]};
      texts.Write(ref, value.AsString(), owned);
      words[0] = ref.offset;
      words[1] = ref.size;
      return;
    }
  }
}

std::string_view ParameterRow::Key() const { return table_->KeyText(index_); }

int ParameterRow::Line() const { return table_->LineOf(index_); }

std::optional<Value> ParameterRow::Find(std::string_view field) const {
  const int column = table_->ColumnIndex(field);
  if (column < 0) return std::nullopt;
  return FieldValue(static_cast<size_t>(column));
}

bool ParameterRow::Has(std::string_view field) const { return table_->ColumnIndex(field) >= 0; }

size_t ParameterRow::FieldCount() const { return table_->columns_.size(); }

const std::string& ParameterRow::FieldName(size_t index) const { return table_->columns_[index].name; }

Value ParameterRow::FieldValue(size_t index) const {
  return ReadCell(table_->columns_[index].type, table_->Words(index_, index), table_->texts_);
}

// Only an exact type match is read, with no conversion: a float column gives 0 here.
int ParameterRow::GetInt(std::string_view field) const {
  const int column = table_->ColumnIndex(field);
  if (column < 0 || table_->columns_[static_cast<size_t>(column)].type != ValueType::Int) return 0;
  return std::bit_cast<int>(*table_->Words(index_, static_cast<size_t>(column)));
}

bool ParameterRow::GetBool(std::string_view field) const {
  const int column = table_->ColumnIndex(field);
  if (column < 0 || table_->columns_[static_cast<size_t>(column)].type != ValueType::Bool) return false;
  return *table_->Words(index_, static_cast<size_t>(column)) != 0;
}

std::string_view ParameterRow::GetString(std::string_view field) const {
  const int column = table_->ColumnIndex(field);
  if (column < 0 || table_->columns_[static_cast<size_t>(column)].type != ValueType::String) return {};
  const uint32_t* words = table_->Words(index_, static_cast<size_t>(column));
  return table_->texts_.View(TextRef{words[0], words[1]});
}

// Lays the columns out one after another. Int, String, Bool start at words 0, 1 and 3, and stride_
// ends at 4.
ParameterTable::ParameterTable(std::string name, std::vector<ParameterColumn> columns)
    : name_(std::move(name)), columns_(std::move(columns)) {
  wordAt_.reserve(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    wordAt_.push_back(stride_);
    stride_ += WordsOf(columns_[i].type);
    columnIndex_.Insert(columns_[i].name, static_cast<uint32_t>(i),
                        [this](uint32_t c) -> std::string_view { return columns_[c].name; });
  }
}

int ParameterTable::ColumnIndex(std::string_view field) const {
  return columnIndex_.Find(field, [this](uint32_t c) -> std::string_view { return columns_[c].name; });
}

// With column starts 0, 1, 3 and a stride of 4, place 9 is word 9 % 4 = 1, so column 1 (of row 9 /
// 4 = 2). The place must be a field's first word; a text's second word matches no start and gives
// the column count.
size_t ParameterTable::ColumnOfWord(size_t at) const {
  const uint32_t word = static_cast<uint32_t>(at % stride_);
  return static_cast<size_t>(std::find(wordAt_.begin(), wordAt_.end(), word) - wordAt_.begin());
}

std::optional<ParameterRow> ParameterTable::FindRow(std::string_view key) const {
  const int index = rowIndex_.Find(key, [this](uint32_t r) { return KeyText(r); });
  if (index < 0) return std::nullopt;
  return ParameterRow(this, static_cast<uint32_t>(index));
}

void ParameterTable::Reserve(size_t rows) {
  keys_.reserve(rows);
  words_.reserve(rows * stride_);
  rowIndex_.Reserve(rows);
}

bool ParameterTable::AddRow(std::string_view key, const std::vector<Value>& values, int line) {
  // Count and types are checked before anything is stored, so a refused row leaves the table as it
  // was.
  if (values.size() != columns_.size()) return false;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (values[i].Type() != columns_[i].type) return false;
  }
  const auto row = static_cast<uint32_t>(keys_.size());
  if (rowIndex_.Insert(key, row, [this](uint32_t r) { return KeyText(r); }) != NameIndex::kNone) return false;
  keys_.push_back(texts_.Add(key));
  words_.resize(words_.size() + stride_);
  // The new words are zero and name no entry yet, so each text must get a new one.
  for (size_t i = 0; i < columns_.size(); ++i) WriteCell(columns_[i].type, MutableWords(row, i), texts_, values[i], false);
  if (line != 0) lines_.emplace(row, line);
  return true;
}

// The cells are copied as they are, without a type check; words must hold stride_ words laid out
// like a row.
bool ParameterTable::AddLoadedRow(TextRef key, uint32_t hash, const uint32_t* words, int line, uint32_t* existing) {
  const auto row = static_cast<uint32_t>(keys_.size());
  // The key is looked up before it is stored, so it is read where the loader has it.
  keys_.push_back(key);
  const uint32_t earlier = rowIndex_.Insert(KeyText(row), hash, row, [this](uint32_t r) { return KeyText(r); });
  if (earlier != NameIndex::kNone) {
    keys_.pop_back();
    if (existing) *existing = earlier;
    return false;
  }
  words_.insert(words_.end(), words, words + stride_);
  // A key that is a span needs no entry here, since LineOf derives its line from the offset.
  if (key.Pooled() && line != 0) lines_.emplace(row, line);
  return true;
}

int ParameterTable::LineOf(uint32_t row) const {
  if (const auto it = lines_.find(row); it != lines_.end()) return it->second;
  const TextRef key = keys_[row];
  if (key.Pooled()) return 0;
  // Read again as the loader read it, so lines count exactly as its diagnostics do.
  return rowLines_.LineAt(texts_.Buffer(), key.offset);
}

// The value must already be of the column's type, as WriteCell goes by the column and not by the
// value.
bool ParameterTable::Write(uint32_t row, size_t column, const Value& value) {
  const ValueType type = columns_[column].type;
  uint32_t* words = MutableWords(row, column);
  // An equal write returns before any marking, so it saves no sheet value and takes no pool entry.
  if (CellEquals(type, words, texts_, value)) return false;
  const size_t at = static_cast<size_t>(words - words_.data());
  // The bitmap is empty until the first write and again after ResetToSheet. It is sized for the
  // whole table at once: 130 words need (130 + 63) / 64 = 3 entries, and place 70 is bit 6 of
  // entry 1.
  if (at / 64 >= written_.size()) written_.resize((words_.size() + 63) / 64, 0);
  uint64_t& bits = written_[at / 64];
  const uint64_t bit = uint64_t{1} << (at % 64);
  // The first write puts a text into an entry of its own, so a written text is always the field's.
  const bool owned = (bits & bit) != 0;
  if (!owned) {
    // For a text this saves the ref and not the characters, which works because the unowned write
    // below goes to a new entry.
    CellWords sheet;
    std::copy_n(words, WordsOf(type), sheet.w);
    sheet_.emplace(static_cast<uint32_t>(at), sheet);
    bits |= bit;
  }
  WriteCell(type, words, texts_, value, owned);
  return true;
}

}  // namespace story
