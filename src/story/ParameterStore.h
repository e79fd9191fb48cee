#pragma once
// The scenario engine's parameter store: the named values and tables that the parameter sheet
// defines, read and written by key.
//
// Keys: "Money" (a parameter), "AnswerTbl[3].Answer" (one field of one table row),
// "JobTbl{}" (a whole table, for GetTable).
//
// Only keys the sheet defines exist. A typed read of an unknown key, of a malformed key or of a
// value of another type logs an error naming the key and yields 0, 0.0, false or the empty text.
// A write of an unknown key or of a value of another type logs an error and writes nothing; an
// integer written to a float parameter widens. TryGet and IsDefined never log: they are the way
// to ask whether a key exists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "story/ParameterTable.h"
#include "story/Value.h"
#include "story/Variables.h"

namespace story {

// Per story save, or once per installation.
enum class ParameterScope : uint8_t { Save, System };

std::string_view ParameterScopeName(ParameterScope scope);

// Whether a parameter or table name can be written in a key: not empty, and none of [ ] { } .
bool IsAddressableName(std::string_view name);

// A key taken apart without copying; the views point into the text that was parsed.
struct ParameterKey {
  enum class Form { Malformed, Plain, Field, Table };
  Form form = Form::Malformed;
  std::string_view name;   // parameter or table name
  std::string_view row;    // Field only
  std::string_view field;  // Field only

  static ParameterKey Parse(std::string_view key);
};

class ParameterStore : public IVariables {
 public:
  ParameterStore() = default;
  ParameterStore(const ParameterStore&) = delete;
  ParameterStore& operator=(const ParameterStore&) = delete;

  // Building the store from the sheet. The default's type is the parameter's type; a name that is
  // already defined or cannot be addressed as a key is refused (false, nothing changes).
  bool DefineParameter(std::string name, ParameterScope scope, Value defaultValue);
  // Room for this many more parameters, for a loader that knows how many may come.
  void ReserveParameters(size_t more);
  bool DefineTable(ParameterTable defaults, ParameterScope scope);
  void Clear();

  int GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;  // an integer parameter reads as its float value
  bool GetBool(std::string_view key) const;
  std::string GetString(std::string_view key) const;

  // All writers return false (after logging) when nothing was written.
  bool SetInt(std::string_view key, int value) { return Set(key, Value(value)); }
  bool SetFloat(std::string_view key, float value) { return Set(key, Value(value)); }
  bool SetBool(std::string_view key, bool value) { return Set(key, Value(value)); }
  bool SetString(std::string_view key, std::string_view value) { return Set(key, Value(value)); }

  // IVariables: plain and field keys; nothing for unknown, malformed and whole-table keys.
  std::optional<Value> TryGet(std::string_view key) const override;
  bool Set(std::string_view key, const Value& value) override;

  // The table under "Name{}", or nullptr (logged) when the key is not a defined table key.
  // The table shows the current values and lives as long as the store's definitions.
  const ParameterTable* GetTable(std::string_view key) const;

  // True for a defined parameter, table field or whole table key.
  bool IsDefined(std::string_view key) const;
  // The scope of a defined parameter, table field or table.
  std::optional<ParameterScope> ScopeOf(std::string_view key) const;

  // Grows by one with every change of a system-scoped value (an equal write changes nothing), so
  // the host persists them when it differs from the count it last wrote.
  uint64_t SystemChangeCount() const { return systemChanges_; }

  // Snapshots hold every parameter of the scope and the table fields that differ from the sheet,
  // so corrected table texts in a newer sheet reach old saves:
  //   {"params": {"Money": 10}, "tables": {"CostumeTbl": {"3": {"IsReleased": true}}}}
  nlohmann::json SnapshotSaveScope() const;
  nlohmann::json SnapshotSystemScope() const;
  // Resets the scope to the defaults, then applies the snapshot. Entries the sheet no longer
  // defines, of another scope or of a type that does not fit are skipped with a warning. A snapshot
  // that is not a JSON object changes nothing and gives false.
  bool RestoreSaveScope(const nlohmann::json& snapshot);
  bool RestoreSystemScope(const nlohmann::json& snapshot);

  // A new game: every per-save value back to the sheet's default. System values stay.
  void ResetSaveScopeToDefaults() { ResetToDefaults(ParameterScope::Save); }
  void ResetToDefaults(ParameterScope scope);

 private:
  friend class ParameterSheet;

  // A parameter as words: its name is a text of texts_, its value and the sheet's value are
  // written as a table's cells are.
  struct Parameter {
    TextRef name;
    CellWords value;
    CellWords sheet;
    ValueType type = ValueType::Int;
    ParameterScope scope = ParameterScope::Save;
  };
  struct TableEntry {
    ParameterTable table;
    ParameterScope scope = ParameterScope::Save;
  };
  // Where a plain or field key's value is.
  struct Target {
    ValueType type = ValueType::Int;
    ParameterScope scope = ParameterScope::Save;
    Parameter* parameter = nullptr;  // or a field of a table:
    ParameterTable* table = nullptr;
    uint32_t row = 0;
    size_t column = 0;
  };

  // The value a plain or field key names. With an action ("read", "write") the reason it names
  // nothing is logged; without one the lookup is silent.
  std::optional<Target> Lookup(std::string_view key, const char* action) const;
  const uint32_t* WordsOf(const Target& target) const;
  const TextStore& TextsOf(const Target& target) const;
  Value Read(const Target& target) const { return ReadCell(target.type, WordsOf(target), TextsOf(target)); }
  // Writes a value of the target's type; false when it held it already.
  bool Assign(const Target& target, const Value& value);
  const TableEntry* FindTable(std::string_view name) const;
  std::string_view NameOf(uint32_t parameter) const { return texts_.View(params_[parameter].name); }
  // For the loader: a parameter whose name and text value are TextRefs of texts_ (spans of the
  // file's text, lent while it is read), with the name's NameIndex::Hash. False for a name
  // already defined; `existing` is then that parameter.
  bool DefineLoadedParameter(TextRef name, uint32_t hash, ParameterScope scope, ValueType type, CellWords value,
                             uint32_t* existing = nullptr);
  nlohmann::json Snapshot(ParameterScope scope) const;
  bool Restore(const nlohmann::json& snapshot, ParameterScope scope);

  std::vector<Parameter> params_;
  TextStore texts_;
  NameIndex paramIndex_;
  // Held by pointer so that a table handed out stays put when more are defined.
  std::vector<std::unique_ptr<TableEntry>> tables_;
  NameIndex tableIndex_;
  uint64_t systemChanges_ = 0;
};

}  // namespace story
