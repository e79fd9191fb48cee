#pragma once
// A parameter table: rows in the order the sheet lists them, each row a key and one typed value
// per column of the table.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "story/Value.h"

namespace story {

// Name to position, looked up by std::string_view without building a string. Open addressing
// over a power-of-two slot array: reads run every frame, and a modulo per lookup showed.
class StringIndex {
 public:
  // The position stored for the name, or -1.
  int Find(std::string_view name) const;
  // False (nothing stored) when the name is already present.
  bool Insert(std::string_view name, int position);
  size_t Size() const { return names_.size(); }
  // Room for this many names without growing.
  void Reserve(size_t names);
  void Clear();

 private:
  struct Slot {
    size_t hash = 0;
    int entry = -1;  // into names_, -1 for an empty slot
  };
  void Grow();
  // Slots for at least this many names, at most half full.
  void Rehash(size_t names);

  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, int>> names_;
};

struct ParameterColumn {
  std::string name;
  ValueType type = ValueType::String;
};

// Column names and types, shared by every row and by copies of the table.
class ParameterSchema {
 public:
  explicit ParameterSchema(std::vector<ParameterColumn> columns);
  const std::vector<ParameterColumn>& Columns() const { return columns_; }
  // Position of a column, or -1.
  int IndexOf(std::string_view field) const;

 private:
  std::vector<ParameterColumn> columns_;
  StringIndex index_;
};

class ParameterRow {
 public:
  ParameterRow(std::shared_ptr<const ParameterSchema> schema, std::string key, std::vector<Value> values, int line = 0);

  const std::string& Key() const { return key_; }
  // The line of the table's file that defined the row; 0 for a row not read from a file.
  int Line() const { return line_; }
  // The field's value, or nullptr when the table has no such column.
  const Value* Find(std::string_view field) const;
  bool Has(std::string_view field) const { return Find(field) != nullptr; }

  // Fields in column order.
  size_t FieldCount() const { return values_.size(); }
  const std::string& FieldName(size_t index) const { return schema_->Columns()[index].name; }
  const Value& FieldValue(size_t index) const { return values_[index]; }

  // Typed reads for callers that know the table; a missing field or another type gives 0/false/"".
  int GetInt(std::string_view field) const;
  bool GetBool(std::string_view field) const;
  const std::string& GetString(std::string_view field) const;

 private:
  friend class ParameterTable;
  friend class ParameterStore;
  Value* FindMutable(std::string_view field);

  std::shared_ptr<const ParameterSchema> schema_;
  std::string key_;
  std::vector<Value> values_;
  int line_ = 0;
};

class ParameterTable {
 public:
  ParameterTable(std::string name, std::vector<ParameterColumn> columns);

  const std::string& Name() const { return name_; }
  const std::vector<ParameterColumn>& Columns() const { return schema_->Columns(); }
  // Position of a column, or -1.
  int ColumnIndex(std::string_view field) const { return schema_->IndexOf(field); }

  size_t Size() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  const ParameterRow* FindRow(std::string_view key) const;
  const ParameterRow& RowAt(size_t index) const { return rows_[index]; }

  // Rows in table order.
  std::vector<ParameterRow>::const_iterator begin() const { return rows_.begin(); }
  std::vector<ParameterRow>::const_iterator end() const { return rows_.end(); }

  // Appends a row while the table is being built; one value per column, each of the column's type.
  // False (nothing added) for a key already present or values that do not fit the columns.
  bool AddRow(std::string key, std::vector<Value> values, int line = 0);
  // Room for this many rows, for a loader that knows how many may come.
  void Reserve(size_t rows);

 private:
  friend class ParameterStore;
  ParameterRow* FindRowMutable(std::string_view key);

  std::string name_;
  std::shared_ptr<const ParameterSchema> schema_;
  // Rows are only appended while loading, so addresses of rows stay valid afterwards.
  std::vector<ParameterRow> rows_;
  StringIndex rowIndex_;
};

}  // namespace story
