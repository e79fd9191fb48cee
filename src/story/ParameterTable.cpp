#include "story/ParameterTable.h"

namespace story {

int StringIndex::Find(std::string_view name) const {
  if (slots_.empty()) return -1;
  const size_t hash = std::hash<std::string_view>{}(name);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry < 0) return -1;
    if (slot.hash == hash && names_[static_cast<size_t>(slot.entry)].first == name) {
      return names_[static_cast<size_t>(slot.entry)].second;
    }
  }
}

bool StringIndex::Insert(std::string_view name, int position) {
  const size_t hash = std::hash<std::string_view>{}(name);
  // One probe: it ends at the name, or at the empty slot the name goes into.
  size_t i = 0;
  if (!slots_.empty()) {
    const size_t mask = slots_.size() - 1;
    for (i = hash & mask; slots_[i].entry >= 0; i = (i + 1) & mask) {
      if (slots_[i].hash == hash && names_[static_cast<size_t>(slots_[i].entry)].first == name) return false;
    }
  }
  names_.emplace_back(std::string(name), position);
  // At most half full, so probes stay short and an empty slot always ends a search.
  if (names_.size() * 2 > slots_.size()) {
    Grow();
    return true;
  }
  slots_[i] = {hash, static_cast<int>(names_.size() - 1)};
  return true;
}

void StringIndex::Grow() { Rehash(names_.size()); }

void StringIndex::Reserve(size_t names) {
  names_.reserve(names);
  if (slots_.size() < names * 2) Rehash(names);
}

void StringIndex::Rehash(size_t names) {
  size_t size = slots_.empty() ? 8 : slots_.size();
  while (names * 2 > size) size *= 2;
  slots_.assign(size, Slot{});
  const size_t mask = size - 1;
  for (size_t e = 0; e < names_.size(); ++e) {
    const size_t hash = std::hash<std::string_view>{}(names_[e].first);
    size_t i = hash & mask;
    while (slots_[i].entry >= 0) i = (i + 1) & mask;
    slots_[i] = {hash, static_cast<int>(e)};
  }
}

void StringIndex::Clear() {
  slots_.clear();
  names_.clear();
}

ParameterSchema::ParameterSchema(std::vector<ParameterColumn> columns) : columns_(std::move(columns)) {
  for (size_t i = 0; i < columns_.size(); ++i) index_.Insert(columns_[i].name, static_cast<int>(i));
}

int ParameterSchema::IndexOf(std::string_view field) const { return index_.Find(field); }

ParameterRow::ParameterRow(std::shared_ptr<const ParameterSchema> schema, std::string key, std::vector<Value> values,
                           int line)
    : schema_(std::move(schema)), key_(std::move(key)), values_(std::move(values)), line_(line) {}

const Value* ParameterRow::Find(std::string_view field) const {
  const int index = schema_->IndexOf(field);
  return index < 0 ? nullptr : &values_[static_cast<size_t>(index)];
}

Value* ParameterRow::FindMutable(std::string_view field) {
  const int index = schema_->IndexOf(field);
  return index < 0 ? nullptr : &values_[static_cast<size_t>(index)];
}

int ParameterRow::GetInt(std::string_view field) const {
  const Value* value = Find(field);
  return value && value->IsInt() ? value->AsInt() : 0;
}

bool ParameterRow::GetBool(std::string_view field) const {
  const Value* value = Find(field);
  return value && value->IsBool() ? value->AsBool() : false;
}

const std::string& ParameterRow::GetString(std::string_view field) const {
  static const std::string kEmpty;
  const Value* value = Find(field);
  return value && value->IsString() ? value->AsString() : kEmpty;
}

ParameterTable::ParameterTable(std::string name, std::vector<ParameterColumn> columns)
    : name_(std::move(name)), schema_(std::make_shared<const ParameterSchema>(std::move(columns))) {}

const ParameterRow* ParameterTable::FindRow(std::string_view key) const {
  const int index = rowIndex_.Find(key);
  return index < 0 ? nullptr : &rows_[static_cast<size_t>(index)];
}

ParameterRow* ParameterTable::FindRowMutable(std::string_view key) {
  const int index = rowIndex_.Find(key);
  return index < 0 ? nullptr : &rows_[static_cast<size_t>(index)];
}

void ParameterTable::Reserve(size_t rows) {
  rows_.reserve(rows);
  rowIndex_.Reserve(rows);
}

bool ParameterTable::AddRow(std::string key, std::vector<Value> values, int line) {
  const auto& columns = schema_->Columns();
  if (values.size() != columns.size()) return false;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (values[i].Type() != columns[i].type) return false;
  }
  if (!rowIndex_.Insert(key, static_cast<int>(rows_.size()))) return false;
  rows_.emplace_back(schema_, std::move(key), std::move(values), line);
  return true;
}

}  // namespace story
