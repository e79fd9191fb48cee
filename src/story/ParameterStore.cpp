/*
 * Holds parameters and tables by name and serves them through text keys. Lookup turns a key into a
 * Target, which points at a parameter or a table cell; the getters read its words, while Set and
 * Restore write through Assign. A string's words are an offset and a size in the texts of the
 * store or of its table. Each parameter keeps its sheet value beside the current one, so
 * ResetToDefaults can bring it back, and Restore does so before it applies a snapshot. Changes to
 * system-scoped values, by writing or resetting, raise systemChanges_.
 */
#include "story/ParameterStore.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"ParameterStore"};

// Names may not hold the characters that separate the parts of a key.
constexpr bool IsSeparator(char c) { return c == '[' || c == ']' || c == '{' || c == '}' || c == '.'; }

}  // namespace

// The rule for names of parameters, tables and sheet fields. Row keys are freer, since Parse reads
// them up to the first "].". An empty name is refused because Parse finds no name in a key that
// starts with a separator.
bool IsAddressableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (IsSeparator(c)) return false;
  }
  return true;
}

namespace {

nlohmann::json ToJson(const Value& value) {
  switch (value.Type()) {
    case ValueType::Int: return value.AsInt();
    // A double holds any float exactly, so a finite value comes back unchanged through FromJson.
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
      // This test comes first because is_number_integer is true for unsigned numbers too, and a
      // huge one would wrap when read as int64_t. 3000000000 is over 2147483647 and gives nothing.
      if (json.is_number_unsigned()) {
        const auto v = json.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return Value(static_cast<int>(v));
      } else if (json.is_number_integer()) {
        const auto v = json.get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
          return Value(static_cast<int>(v));
        }
      }
      // A number stored with a fraction part, even 3.0, is not an integer to the library and ends
      // here.
      return std::nullopt;
    case ValueType::Float:
      // A stored integer fits too, so a parameter turned from int to float keeps its saved value.
      // The range is tested before narrowing: 1e300 is beyond float and gives nothing.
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

// Copies nothing: name, row and field are views into the key and last only as long as its text.
// "gold" is Plain, "JobTbl{}" is Table and "JobTbl[1.5].hp" is Field. Whatever fits none of these
// comes back with the form it started with.
ParameterKey ParameterKey::Parse(std::string_view key) {
  // One pass over the text: reads run every frame, so no searching the key several times.
  ParameterKey parsed;
  const char* const begin = key.data();
  const size_t n = key.size();
  size_t i = 0;
  while (i < n && !IsSeparator(begin[i])) ++i;
  // The key is empty or starts with a separator, so there is no name.
  if (i == 0) return parsed;
  if (i == n) {
    parsed.form = Form::Plain;
    parsed.name = key;
    return parsed;
  }
  if (begin[i] == '{') {
    // The braces must be empty and end the key: "JobTbl{}x" is refused.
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
  // In "T[1.5].hp" close stops at 5, so the row is the 3 characters from 2, "1.5", and the field
  // starts at 7. The first test catches a key without "].", the second an empty row key.
  if (close + 1 >= n || close == rowBegin) return parsed;
  const size_t fieldBegin = close + 2;
  if (fieldBegin == n) return parsed;
  // Because the row ends at the first "].", "T[a].b].hp" has the field "b].hp" and is refused
  // here.
  for (size_t j = fieldBegin; j < n; ++j) {
    if (IsSeparator(begin[j])) return parsed;
  }
  parsed.form = Form::Field;
  parsed.name = key.substr(0, i);
  parsed.row = key.substr(rowBegin, close - rowBegin);
  parsed.field = key.substr(fieldBegin);
  return parsed;
}

// The name is tested before anything is written, so a refused call leaves no text behind in
// texts_.
bool ParameterStore::DefineParameter(std::string name, ParameterScope scope, Value defaultValue) {
  if (!IsAddressableName(name) || paramIndex_.Find(name, [this](uint32_t p) { return NameOf(p); }) >= 0) return false;
  const ValueType type = defaultValue.Type();
  CellWords value;
  // The new cell has no earlier text of its own to give up, hence false.
  WriteCell(type, value.w, texts_, defaultValue, false);
  return DefineLoadedParameter(texts_.Add(name), NameIndex::Hash(name), scope, type, value);
}

// Takes a name and words that already refer to texts_, and leaves the check of the name's
// characters to the caller. The value is stored twice, as the current one and as the sheet's. For
// a duplicate it returns false and, if asked, gives the position of the first in existing.
bool ParameterStore::DefineLoadedParameter(TextRef name, uint32_t hash, ParameterScope scope, ValueType type,
                                           CellWords value, uint32_t* existing) {
  const auto position = static_cast<uint32_t>(params_.size());
  // Pushed before the insert because NameOf reads the name from params_; a duplicate is popped
  // again.
  params_.push_back({name, value, value, type, scope});
  const uint32_t earlier =
      paramIndex_.Insert(NameOf(position), hash, position, [this](uint32_t p) { return NameOf(p); });
  if (earlier == NameIndex::kNone) return true;
  params_.pop_back();
  if (existing) *existing = earlier;
  return false;
}

// Counts from what is already there: with 200 parameters, 50 more reserves room for 250.
void ParameterStore::ReserveParameters(size_t more) {
  params_.reserve(params_.size() + more);
  paramIndex_.Reserve(params_.size() + more);
}

bool ParameterStore::DefineTable(ParameterTable defaults, ParameterScope scope) {
  if (!IsAddressableName(defaults.Name())) return false;
  const auto position = static_cast<uint32_t>(tables_.size());
  const auto nameAt = [this](uint32_t t) -> std::string_view { return tables_[t]->table.Name(); };
  if (tableIndex_.Find(defaults.Name(), nameAt) >= 0) return false;
  // Each entry has an allocation of its own, so pointers given out by GetTable stay valid while
  // tables_ grows.
  tables_.push_back(std::make_unique<TableEntry>(TableEntry{std::move(defaults), scope}));
  // defaults has been moved from, so the name is taken from the stored table.
  tableIndex_.Insert(tables_.back()->table.Name(), position, nameAt);
  return true;
}

void ParameterStore::Clear() {
  params_.clear();
  // clear alone keeps the memory; this asks for it to be given back.
  params_.shrink_to_fit();
  texts_.Clear();
  paramIndex_.Clear();
  tables_.clear();
  tableIndex_.Clear();
}

const ParameterStore::TableEntry* ParameterStore::FindTable(std::string_view name) const {
  const int index = tableIndex_.Find(name, [this](uint32_t t) -> std::string_view { return tables_[t]->table.Name(); });
  return index < 0 ? nullptr : tables_[static_cast<size_t>(index)].get();
}

// Resolves a key to one parameter or cell; a whole-table key fails. action is the verb of the
// error line, as in "cannot read 'x': unknown parameter", and null keeps failures quiet, as TryGet
// and ScopeOf need. The Target points into the store, so use it before parameters are added or the
// store is cleared.
std::optional<ParameterStore::Target> ParameterStore::Lookup(std::string_view key, const char* action) const {
  auto fail = [&](std::string_view reason) -> std::optional<Target> {
    if (action) kLog.Error(fmt::format("cannot {} '{}': {}", action, key, reason));
    return std::nullopt;
  };
  const ParameterKey parsed = ParameterKey::Parse(key);
  switch (parsed.form) {
    case ParameterKey::Form::Malformed: return fail("malformed key");
    case ParameterKey::Form::Table: return fail("the key names a whole table");
    case ParameterKey::Form::Plain: {
      const int index = paramIndex_.Find(parsed.name, [this](uint32_t p) { return NameOf(p); });
      if (index < 0) return fail("unknown parameter");
      // Lookup hands out our own storage; only the writers, which are not const, write through it.
      auto& parameter = const_cast<Parameter&>(params_[static_cast<size_t>(index)]);
      Target target;
      target.type = parameter.type;
      target.scope = parameter.scope;
      target.parameter = &parameter;
      return target;
    }
    case ParameterKey::Form::Field: {
      const TableEntry* entry = FindTable(parsed.name);
      if (!entry) return fail(fmt::format("unknown table '{}'", parsed.name));
      const auto row = entry->table.FindRow(parsed.row);
      if (!row) return fail(fmt::format("unknown row '{}' of table '{}'", parsed.row, parsed.name));
      const int column = entry->table.ColumnIndex(parsed.field);
      if (column < 0) return fail(fmt::format("unknown field '{}' of table '{}'", parsed.field, parsed.name));
      Target target;
      target.column = static_cast<size_t>(column);
      target.type = entry->table.Columns()[target.column].type;
      target.scope = entry->scope;
      target.table = const_cast<ParameterTable*>(&entry->table);
      target.row = static_cast<uint32_t>(row->Index());
      return target;
    }
  }
  return std::nullopt;
}

// A Target names either a parameter or a table cell. A set parameter decides; otherwise row and
// column are used.
const uint32_t* ParameterStore::WordsOf(const Target& target) const {
  return target.parameter ? target.parameter->value.w : target.table->Words(target.row, target.column);
}

// An offset has meaning only in the texts it was made for, so a table's strings must be viewed
// through that table's own texts.
const TextStore& ParameterStore::TextsOf(const Target& target) const {
  return target.parameter ? texts_ : target.table->texts_;
}

// Converts nothing: a float or bool is logged as the wrong type and gives 0, as an unknown key
// does. TryGet tells a stored 0 from a failure.
int ParameterStore::GetInt(std::string_view key) const {
  const auto target = Lookup(key, "read");
  if (!target) return 0;
  if (target->type == ValueType::Int) return std::bit_cast<int>(*WordsOf(*target));
  kLog.Error(fmt::format("cannot read '{}' as int: it holds {}", key, ValueTypeName(target->type)));
  return 0;
}

float ParameterStore::GetFloat(std::string_view key) const {
  const auto target = Lookup(key, "read");
  if (!target) return 0.0f;
  if (target->type == ValueType::Float) return std::bit_cast<float>(*WordsOf(*target));
  // Ints are accepted here, but a float cannot hold every int beyond 2^24: 16777217 reads as
  // 16777216.
  if (target->type == ValueType::Int) return static_cast<float>(std::bit_cast<int>(*WordsOf(*target)));
  kLog.Error(fmt::format("cannot read '{}' as float: it holds {}", key, ValueTypeName(target->type)));
  return 0.0f;
}

bool ParameterStore::GetBool(std::string_view key) const {
  const auto target = Lookup(key, "read");
  if (!target) return false;
  if (target->type == ValueType::Bool) return *WordsOf(*target) != 0;
  kLog.Error(fmt::format("cannot read '{}' as bool: it holds {}", key, ValueTypeName(target->type)));
  return false;
}

std::string ParameterStore::GetString(std::string_view key) const {
  const auto target = Lookup(key, "read");
  if (!target) return {};
  if (target->type == ValueType::String) {
    const uint32_t* words = WordsOf(*target);
    // Returned as a copy, so the result outlives later writes to the parameter and a Clear.
    return std::string(TextsOf(*target).View(TextRef{words[0], words[1]}));
  }
  kLog.Error(fmt::format("cannot read '{}' as string: it holds {}", key, ValueTypeName(target->type)));
  return {};
}

std::optional<Value> ParameterStore::TryGet(std::string_view key) const {
  const auto target = Lookup(key, nullptr);
  if (!target) return std::nullopt;
  return Read(*target);
}

// True means the value was accepted, even if it was already there and nothing changed. On false
// the store is as it was.
bool ParameterStore::Set(std::string_view key, const Value& value) {
  const auto target = Lookup(key, "write");
  if (!target) return false;
  // Must come before the type check, which would refuse an int for a Float. A float for an Int
  // gets no such help and is refused.
  if (target->type == ValueType::Float && value.IsInt()) {
    Assign(*target, Value(static_cast<float>(value.AsInt())));
    return true;
  }
  if (value.Type() != target->type) {
    kLog.Error(fmt::format("cannot write {} to '{}': it holds {}; nothing written", ValueTypeName(value.Type()), key,
                           ValueTypeName(target->type)));
    return false;
  }
  if (value.IsFloat() && !std::isfinite(value.AsFloat())) {
    // Not a number cannot be saved as JSON and would come back as the default.
    kLog.Error(fmt::format("cannot write {} to '{}': not a finite number; nothing written", value.ToString(), key));
    return false;
  }
  Assign(*target, value);
  return true;
}

// The value must already have the target's type; Set and Restore see to that. Returns whether the
// stored value changed, and only a change to a system-scoped target raises systemChanges_.
bool ParameterStore::Assign(const Target& target, const Value& value) {
  bool changed = false;
  if (target.table) {
    changed = target.table->Write(target.row, target.column, value);
  } else {
    Parameter& parameter = *target.parameter;
    if (CellEquals(parameter.type, parameter.value.w, texts_, value)) return false;
    // A text other than the sheet's is the parameter's own pool entry.
    const bool owned = parameter.value.w[0] != parameter.sheet.w[0] || parameter.value.w[1] != parameter.sheet.w[1];
    // While the words are still the sheet's, owned is false, because that text is needed again by
    // ResetToDefaults.
    WriteCell(parameter.type, parameter.value.w, texts_, value, owned);
    changed = true;
  }
  if (changed && target.scope == ParameterScope::System) ++systemChanges_;
  return changed;
}

// The braces are required: "JobTbl" alone would be a parameter's key. The pointer leads to the
// store's own table and is valid until Clear.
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

// Whole-table keys are handled first because Lookup turns them down. Unknown keys are not logged,
// so IsDefined can be used as a plain question.
std::optional<ParameterScope> ParameterStore::ScopeOf(std::string_view key) const {
  const ParameterKey parsed = ParameterKey::Parse(key);
  if (parsed.form == ParameterKey::Form::Table) {
    const TableEntry* entry = FindTable(parsed.name);
    if (!entry) return std::nullopt;
    return entry->scope;
  }
  const auto target = Lookup(key, nullptr);
  if (!target) return std::nullopt;
  return target->scope;
}

void ParameterStore::ResetToDefaults(ParameterScope scope) {
  for (auto& parameter : params_) {
    if (parameter.scope != scope) continue;
    const CellWords sheet = parameter.sheet;
    // Equal words mean the sheet value is still in place, with nothing to release.
    if (parameter.value.w[0] == sheet.w[0] && parameter.value.w[1] == sheet.w[1]) continue;
    // Compares the values, since a text can lie in another place and still read the same, which is
    // no change. It has to be done before the release below, while the old text can still be read.
    const bool differs = ReadCell(parameter.type, parameter.value.w, texts_) != ReadCell(parameter.type, sheet.w, texts_);
    // The words differ from the sheet's here, so this is the parameter's own text and not the one
    // the sheet value needs.
    if (parameter.type == ValueType::String) texts_.Release(TextRef{parameter.value.w[0], parameter.value.w[1]});
    parameter.value = sheet;
    if (differs && scope == ParameterScope::System) ++systemChanges_;
  }
  for (auto& owned : tables_) {
    if (owned->scope != scope) continue;
    owned->table.ResetToSheet([&] {
      if (scope == ParameterScope::System) ++systemChanges_;
    });
  }
}

nlohmann::json ParameterStore::SnapshotSaveScope() const { return Snapshot(ParameterScope::Save); }
nlohmann::json ParameterStore::SnapshotSystemScope() const { return Snapshot(ParameterScope::System); }
bool ParameterStore::RestoreSaveScope(const nlohmann::json& snapshot) { return Restore(snapshot, ParameterScope::Save); }
bool ParameterStore::RestoreSystemScope(const nlohmann::json& snapshot) {
  return Restore(snapshot, ParameterScope::System);
}

// The result looks like {"params": {"gold": 5}, "tables": {"JobTbl": {"1": {"hp": 7}}}}.
// Parameters are written whether changed or not, table cells only where changed. After a sheet
// edit an untouched cell therefore takes the new sheet value on restoring, while a parameter takes
// the stored one.
nlohmann::json ParameterStore::Snapshot(ParameterScope scope) const {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& parameter : params_) {
    if (parameter.scope == scope) {
      params[std::string(texts_.View(parameter.name))] = ToJson(ReadCell(parameter.type, parameter.value.w, texts_));
    }
  }
  nlohmann::json tables = nlohmann::json::object();
  for (const auto& owned : tables_) {
    const TableEntry& entry = *owned;
    if (entry.scope != scope) continue;
    nlohmann::json rows = nlohmann::json::object();
    entry.table.ForEachChanged([&](uint32_t row, size_t column, const Value& value) {
      rows[std::string(entry.table.KeyText(row))][entry.table.Columns()[column].name] = ToJson(value);
    });
    // A table without changes is left out altogether.
    if (!rows.empty()) tables[entry.table.Name()] = std::move(rows);
  }
  return nlohmann::json{{"params", std::move(params)}, {"tables", std::move(tables)}};
}

// Resets the scope and lays the snapshot over it, so a value the snapshot lacks ends up at its
// default. Entries that no longer fit by name, type or scope are skipped with a warning, and the
// result is still true; false means the snapshot was not an object.
bool ParameterStore::Restore(const nlohmann::json& snapshot, ParameterScope scope) {
  const auto scopeName = ParameterScopeName(scope);
  // Tested before the reset, so a refused snapshot leaves the current values alone.
  if (!snapshot.is_object()) {
    kLog.Error(fmt::format("cannot restore {} values: the snapshot is {}, not an object", scopeName,
                           JsonTypeName(snapshot)));
    return false;
  }
  ResetToDefaults(scope);
  auto skip = [&](std::string_view what, std::string_view reason) {
    kLog.Warning(fmt::format("skipped stored {} value '{}': {}", scopeName, what, reason));
  };
  auto apply = [&](const Target& target, const nlohmann::json& stored, std::string_view what) {
    // A parameter or table that has changed scope since the snapshot is skipped, so restoring a
    // save cannot overwrite a system value.
    if (target.scope != scope) return skip(what, fmt::format("it is now {}-scoped", ParameterScopeName(target.scope)));
    auto value = FromJson(stored, target.type);
    if (!value) {
      return skip(what, fmt::format("{} does not fit {}", JsonTypeName(stored), ValueTypeName(target.type)));
    }
    Assign(target, *value);
  };

  // A part that is missing or not an object is passed over without a warning; its values stay at
  // the defaults set above.
  if (auto it = snapshot.find("params"); it != snapshot.end() && it->is_object()) {
    for (const auto& [name, stored] : it->items()) {
      // Looks the stored name up directly, so a failure is logged as a skipped value and not as a
      // bad key.
      const int index = paramIndex_.Find(name, [this](uint32_t p) { return NameOf(p); });
      if (index < 0) {
        skip(name, "no longer defined");
        continue;
      }
      Parameter& parameter = params_[static_cast<size_t>(index)];
      Target target;
      target.type = parameter.type;
      target.scope = parameter.scope;
      target.parameter = &parameter;
      apply(target, stored, name);
    }
  }
  if (auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
    for (const auto& [tableName, rows] : it->items()) {
      const int index =
          tableIndex_.Find(tableName, [this](uint32_t t) -> std::string_view { return tables_[t]->table.Name(); });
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
        const auto row = entry.table.FindRow(rowKey);
        if (!row || !fields.is_object()) {
          skip(fmt::format("{}[{}]", tableName, rowKey), row ? "not an object" : "no longer defined");
          continue;
        }
        for (const auto& [field, stored] : fields.items()) {
          // Used for messages only; the target below is built from the row and column already
          // found.
          const std::string key = fmt::format("{}[{}].{}", tableName, rowKey, field);
          const int column = entry.table.ColumnIndex(field);
          if (column < 0) {
            skip(key, "no longer defined");
            continue;
          }
          Target target;
          target.column = static_cast<size_t>(column);
          target.type = entry.table.Columns()[target.column].type;
          target.scope = entry.scope;
          target.table = &entry.table;
          target.row = static_cast<uint32_t>(row->Index());
          apply(target, stored, key);
        }
      }
    }
  }
  return true;
}

}  // namespace story
