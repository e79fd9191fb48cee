#include "story/ParameterStore.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"ParameterStore"};

// Names may not hold the characters that separate the parts of a key.
constexpr bool IsSeparator(char c) { return c == '[' || c == ']' || c == '{' || c == '}' || c == '.'; }

bool IsAddressableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (IsSeparator(c)) return false;
  }
  return true;
}

nlohmann::json ToJson(const Value& value) {
  switch (value.Type()) {
    case ValueType::Int: return value.AsInt();
    case ValueType::Float: return static_cast<double>(value.AsFloat());
    case ValueType::Bool: return value.AsBool();
    case ValueType::String: return value.AsString();
  }
  return nullptr;
}

// The stored JSON as a value of the wanted type, or nothing when it does not fit.
std::optional<Value> FromJson(const nlohmann::json& json, ValueType type) {
  switch (type) {
    case ValueType::Int:
      if (json.is_number_unsigned()) {
        const auto v = json.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return Value(static_cast<int>(v));
      } else if (json.is_number_integer()) {
        const auto v = json.get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
          return Value(static_cast<int>(v));
        }
      }
      return std::nullopt;
    case ValueType::Float:
      if (json.is_number()) {
        const double v = json.get<double>();
        if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return Value(static_cast<float>(v));
      }
      return std::nullopt;
    case ValueType::Bool:
      if (json.is_boolean()) return Value(json.get<bool>());
      return std::nullopt;
    case ValueType::String:
      if (json.is_string()) return Value(json.get<std::string>());
      return std::nullopt;
  }
  return std::nullopt;
}

std::string_view JsonTypeName(const nlohmann::json& json) { return json.type_name(); }

}  // namespace

std::string_view ParameterScopeName(ParameterScope scope) {
  return scope == ParameterScope::System ? "system" : "save";
}

ParameterKey ParameterKey::Parse(std::string_view key) {
  // One pass over the text: reads run every frame, so no searching the key several times.
  ParameterKey parsed;
  const char* const begin = key.data();
  const size_t n = key.size();
  size_t i = 0;
  while (i < n && !IsSeparator(begin[i])) ++i;
  if (i == 0) return parsed;
  if (i == n) {
    parsed.form = Form::Plain;
    parsed.name = key;
    return parsed;
  }
  if (begin[i] == '{') {
    if (i + 2 == n && begin[i + 1] == '}') {
      parsed.form = Form::Table;
      parsed.name = key.substr(0, i);
    }
    return parsed;
  }
  if (begin[i] != '[') return parsed;
  const size_t rowBegin = i + 1;
  size_t close = rowBegin;
  // The row key runs to the first "]." (row keys such as "1.5" may hold dots).
  while (close + 1 < n && !(begin[close] == ']' && begin[close + 1] == '.')) ++close;
  if (close + 1 >= n || close == rowBegin) return parsed;
  const size_t fieldBegin = close + 2;
  if (fieldBegin == n) return parsed;
  for (size_t j = fieldBegin; j < n; ++j) {
    if (IsSeparator(begin[j])) return parsed;
  }
  parsed.form = Form::Field;
  parsed.name = key.substr(0, i);
  parsed.row = key.substr(rowBegin, close - rowBegin);
  parsed.field = key.substr(fieldBegin);
  return parsed;
}

bool ParameterStore::DefineParameter(std::string name, ParameterScope scope, Value defaultValue) {
  if (!IsAddressableName(name) || !paramIndex_.Insert(name, static_cast<int>(params_.size()))) return false;
  params_.push_back({std::move(name), defaultValue, std::move(defaultValue), scope});
  return true;
}

void ParameterStore::ReserveParameters(size_t more) {
  params_.reserve(params_.size() + more);
  paramIndex_.Reserve(params_.size() + more);
}

bool ParameterStore::DefineTable(ParameterTable defaults, ParameterScope scope) {
  if (!IsAddressableName(defaults.Name()) || !tableIndex_.Insert(defaults.Name(), static_cast<int>(tables_.size())))
    return false;
  tables_.push_back(std::make_unique<TableEntry>(TableEntry{defaults, std::move(defaults), scope}));
  return true;
}

void ParameterStore::Clear() {
  params_.clear();
  paramIndex_.Clear();
  tables_.clear();
  tableIndex_.Clear();
}

const ParameterStore::TableEntry* ParameterStore::FindTable(std::string_view name) const {
  const int index = tableIndex_.Find(name);
  return index < 0 ? nullptr : tables_[static_cast<size_t>(index)].get();
}

const Value* ParameterStore::Lookup(std::string_view key, const char* action, ParameterScope* scope) const {
  auto fail = [&](std::string_view reason) -> const Value* {
    if (action) kLog.Error(fmt::format("cannot {} '{}': {}", action, key, reason));
    return nullptr;
  };
  const ParameterKey parsed = ParameterKey::Parse(key);
  switch (parsed.form) {
    case ParameterKey::Form::Malformed: return fail("malformed key");
    case ParameterKey::Form::Table: return fail("the key names a whole table");
    case ParameterKey::Form::Plain: {
      const int index = paramIndex_.Find(parsed.name);
      if (index < 0) return fail("unknown parameter");
      const Parameter& parameter = params_[static_cast<size_t>(index)];
      if (scope) *scope = parameter.scope;
      return &parameter.value;
    }
    case ParameterKey::Form::Field: {
      const TableEntry* entry = FindTable(parsed.name);
      if (!entry) return fail(fmt::format("unknown table '{}'", parsed.name));
      const ParameterRow* row = entry->table.FindRow(parsed.row);
      if (!row) return fail(fmt::format("unknown row '{}' of table '{}'", parsed.row, parsed.name));
      const Value* value = row->Find(parsed.field);
      if (!value) return fail(fmt::format("unknown field '{}' of table '{}'", parsed.field, parsed.name));
      if (scope) *scope = entry->scope;
      return value;
    }
  }
  return nullptr;
}

int ParameterStore::GetInt(std::string_view key) const {
  const Value* value = Lookup(key, "read");
  if (!value) return 0;
  if (value->IsInt()) return value->AsInt();
  kLog.Error(fmt::format("cannot read '{}' as int: it holds {}", key, ValueTypeName(value->Type())));
  return 0;
}

float ParameterStore::GetFloat(std::string_view key) const {
  const Value* value = Lookup(key, "read");
  if (!value) return 0.0f;
  if (value->IsFloat()) return value->AsFloat();
  if (value->IsInt()) return static_cast<float>(value->AsInt());
  kLog.Error(fmt::format("cannot read '{}' as float: it holds {}", key, ValueTypeName(value->Type())));
  return 0.0f;
}

bool ParameterStore::GetBool(std::string_view key) const {
  const Value* value = Lookup(key, "read");
  if (!value) return false;
  if (value->IsBool()) return value->AsBool();
  kLog.Error(fmt::format("cannot read '{}' as bool: it holds {}", key, ValueTypeName(value->Type())));
  return false;
}

std::string ParameterStore::GetString(std::string_view key) const {
  const Value* value = Lookup(key, "read");
  if (!value) return {};
  if (value->IsString()) return value->AsString();
  kLog.Error(fmt::format("cannot read '{}' as string: it holds {}", key, ValueTypeName(value->Type())));
  return {};
}

std::optional<Value> ParameterStore::TryGet(std::string_view key) const {
  const Value* value = Lookup(key, nullptr);
  if (!value) return std::nullopt;
  return *value;
}

bool ParameterStore::Set(std::string_view key, const Value& value) {
  ParameterScope scope = ParameterScope::Save;
  // Lookup hands out our own storage; this call is not const, so writing through it is ours to do.
  Value* target = const_cast<Value*>(Lookup(key, "write", &scope));
  if (!target) return false;
  Value written = value;
  if (target->IsFloat() && value.IsInt()) written = Value(static_cast<float>(value.AsInt()));
  if (written.Type() != target->Type()) {
    kLog.Error(fmt::format("cannot write {} to '{}': it holds {}; nothing written", ValueTypeName(value.Type()), key,
                           ValueTypeName(target->Type())));
    return false;
  }
  if (written.IsFloat() && !std::isfinite(written.AsFloat())) {
    // Not a number cannot be saved as JSON and would come back as the default.
    kLog.Error(fmt::format("cannot write {} to '{}': not a finite number; nothing written", written.ToString(), key));
    return false;
  }
  Assign(*target, scope, std::move(written));
  return true;
}

bool ParameterStore::Assign(Value& target, ParameterScope scope, Value value) {
  if (target == value) return false;
  target = std::move(value);
  if (scope == ParameterScope::System) ++systemChanges_;
  return true;
}

const ParameterTable* ParameterStore::GetTable(std::string_view key) const {
  const ParameterKey parsed = ParameterKey::Parse(key);
  if (parsed.form != ParameterKey::Form::Table) {
    kLog.Error(fmt::format("cannot get table '{}': a table key is the name followed by {{}}", key));
    return nullptr;
  }
  const TableEntry* entry = FindTable(parsed.name);
  if (!entry) {
    kLog.Error(fmt::format("cannot get table '{}': unknown table", key));
    return nullptr;
  }
  return &entry->table;
}

bool ParameterStore::IsDefined(std::string_view key) const { return ScopeOf(key).has_value(); }

std::optional<ParameterScope> ParameterStore::ScopeOf(std::string_view key) const {
  const ParameterKey parsed = ParameterKey::Parse(key);
  if (parsed.form == ParameterKey::Form::Table) {
    const TableEntry* entry = FindTable(parsed.name);
    if (!entry) return std::nullopt;
    return entry->scope;
  }
  ParameterScope scope = ParameterScope::Save;
  if (!Lookup(key, nullptr, &scope)) return std::nullopt;
  return scope;
}

void ParameterStore::ResetToDefaults(ParameterScope scope) {
  for (auto& parameter : params_) {
    if (parameter.scope == scope) Assign(parameter.value, scope, parameter.defaultValue);
  }
  for (auto& owned : tables_) {
    TableEntry& entry = *owned;
    if (entry.scope != scope) continue;
    for (size_t r = 0; r < entry.table.rows_.size(); ++r) {
      auto& values = entry.table.rows_[r].values_;
      const auto& defaults = entry.defaults.rows_[r].values_;
      for (size_t f = 0; f < values.size(); ++f) Assign(values[f], scope, defaults[f]);
    }
  }
}

nlohmann::json ParameterStore::SnapshotSaveScope() const { return Snapshot(ParameterScope::Save); }
nlohmann::json ParameterStore::SnapshotSystemScope() const { return Snapshot(ParameterScope::System); }
bool ParameterStore::RestoreSaveScope(const nlohmann::json& snapshot) { return Restore(snapshot, ParameterScope::Save); }
bool ParameterStore::RestoreSystemScope(const nlohmann::json& snapshot) {
  return Restore(snapshot, ParameterScope::System);
}

nlohmann::json ParameterStore::Snapshot(ParameterScope scope) const {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& parameter : params_) {
    if (parameter.scope == scope) params[parameter.name] = ToJson(parameter.value);
  }
  nlohmann::json tables = nlohmann::json::object();
  for (const auto& owned : tables_) {
    const TableEntry& entry = *owned;
    if (entry.scope != scope) continue;
    nlohmann::json rows = nlohmann::json::object();
    for (size_t r = 0; r < entry.table.Size(); ++r) {
      const ParameterRow& row = entry.table.RowAt(r);
      const ParameterRow& defaults = entry.defaults.RowAt(r);
      nlohmann::json fields = nlohmann::json::object();
      for (size_t f = 0; f < row.FieldCount(); ++f) {
        if (row.FieldValue(f) != defaults.FieldValue(f)) fields[row.FieldName(f)] = ToJson(row.FieldValue(f));
      }
      if (!fields.empty()) rows[row.Key()] = std::move(fields);
    }
    if (!rows.empty()) tables[entry.table.Name()] = std::move(rows);
  }
  return nlohmann::json{{"params", std::move(params)}, {"tables", std::move(tables)}};
}

bool ParameterStore::Restore(const nlohmann::json& snapshot, ParameterScope scope) {
  const auto scopeName = ParameterScopeName(scope);
  if (!snapshot.is_object()) {
    kLog.Error(fmt::format("cannot restore {} values: the snapshot is {}, not an object", scopeName,
                           JsonTypeName(snapshot)));
    return false;
  }
  ResetToDefaults(scope);
  auto skip = [&](std::string_view what, std::string_view reason) {
    kLog.Warning(fmt::format("skipped stored {} value '{}': {}", scopeName, what, reason));
  };
  auto apply = [&](Value& target, ParameterScope ownScope, const nlohmann::json& stored, std::string_view what) {
    if (ownScope != scope) return skip(what, fmt::format("it is now {}-scoped", ParameterScopeName(ownScope)));
    auto value = FromJson(stored, target.Type());
    if (!value) {
      return skip(what, fmt::format("{} does not fit {}", JsonTypeName(stored), ValueTypeName(target.Type())));
    }
    Assign(target, scope, std::move(*value));
  };

  if (auto it = snapshot.find("params"); it != snapshot.end() && it->is_object()) {
    for (const auto& [name, stored] : it->items()) {
      const int index = paramIndex_.Find(name);
      if (index < 0) {
        skip(name, "no longer defined");
        continue;
      }
      Parameter& parameter = params_[static_cast<size_t>(index)];
      apply(parameter.value, parameter.scope, stored, name);
    }
  }
  if (auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
    for (const auto& [tableName, rows] : it->items()) {
      const int index = tableIndex_.Find(tableName);
      if (index < 0) {
        skip(tableName + "{}", "no longer defined");
        continue;
      }
      if (!rows.is_object()) {
        skip(tableName + "{}", fmt::format("{} is not an object", JsonTypeName(rows)));
        continue;
      }
      TableEntry& entry = *tables_[static_cast<size_t>(index)];
      for (const auto& [rowKey, fields] : rows.items()) {
        ParameterRow* row = entry.table.FindRowMutable(rowKey);
        if (!row || !fields.is_object()) {
          skip(fmt::format("{}[{}]", tableName, rowKey), row ? "not an object" : "no longer defined");
          continue;
        }
        for (const auto& [field, stored] : fields.items()) {
          const std::string key = fmt::format("{}[{}].{}", tableName, rowKey, field);
          Value* target = row->FindMutable(field);
          if (!target) {
            skip(key, "no longer defined");
            continue;
          }
          apply(*target, entry.scope, stored, key);
        }
      }
    }
  }
  return true;
}

}  // namespace story
