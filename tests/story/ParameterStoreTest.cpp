/*
 * Checks how parameter keys are parsed, how the name index finds names, and how the parameter
 * store reads, writes, resets, snapshots and restores its values. The store tests share a fixture
 * with four single values and two tables, split between system scope and save scope, because
 * resets, snapshots and change counting treat the two scopes differently. A memory log sink sits
 * beside the store, so tests can check the logged text together with the returned value.
 */
#include "story/ParameterStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace story {
namespace {

using Form = ParameterKey::Form;

// Money and ShopTbl are system-scoped; Ratio, Flag, Name and AnswerTbl are save-scoped. googletest
// builds a new fixture for each test, so a write in one test cannot reach another. Many expected
// values further down are these defaults.
class ParameterStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Define(); }

  void Define() {
    ASSERT_TRUE(store_.DefineParameter("Money", ParameterScope::System, Value(100)));
    ASSERT_TRUE(store_.DefineParameter("Ratio", ParameterScope::Save, Value(0.5f)));
    ASSERT_TRUE(store_.DefineParameter("Flag", ParameterScope::Save, Value(false)));
    ASSERT_TRUE(store_.DefineParameter("Name", ParameterScope::Save, Value("プレイヤー")));

    ParameterTable answers("AnswerTbl", {{"Answer", ValueType::Int}});
    // Each row holds its own number, so row "2" has Answer 2. A test that changes it to 8 and
    // resets it expects 2 again.
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(answers.AddRow(std::to_string(i), {Value(i)}));
    ASSERT_TRUE(store_.DefineTable(std::move(answers), ParameterScope::Save));

    // Rows deliberately not in key order: the table keeps the order it was given.
    ParameterTable shop("ShopTbl", {{"Title", ValueType::String}, {"IsReleased", ValueType::Bool}});
    ASSERT_TRUE(shop.AddRow("b", {Value("Bravo"), Value(false)}));
    ASSERT_TRUE(shop.AddRow("a", {Value("Alpha"), Value(false)}));
    // The row key contains a dot, so ShopTbl[1.5].IsReleased is found only if the row is read up
    // to the bracket and not split at the first dot.
    ASSERT_TRUE(shop.AddRow("1.5", {Value("Dotted"), Value(true)}));
    ASSERT_TRUE(store_.DefineTable(std::move(shop), ParameterScope::System));
  }

  // Members are initialised in the order of declaration, so the sink exists before it is
  // registered, and it is registered before the store is built. Destruction runs the other way and
  // ends with this pointer.
  std::shared_ptr<engine::MemoryLogSink> log_ = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle logHandle_ = engine::Log::AddSink(log_);
  ParameterStore store_;
};

// A malformed key must leave name, row and field empty, not partly filled: "Tbl[1]X" gives an
// empty name although "Tbl" could be read from it. The refused keys break off early, leave a part
// empty or run on too long, as "Tbl[1].X.Y" does with its second dot after the brackets.
TEST(ParameterKeyTest, ParsesTheThreeFormsAndRefusesMalformedKeys) {
  struct Case {
    const char* key;
    Form form;
    const char* name;
    const char* row;
    const char* field;
  };
  const Case cases[] = {
      {"Money", Form::Plain, "Money", "", ""},
      {"AnswerTbl[3].Answer", Form::Field, "AnswerTbl", "3", "Answer"},
      {"DialogTbl[InputName].OK_Sub", Form::Field, "DialogTbl", "InputName", "OK_Sub"},
      {"Tbl[1.5].X", Form::Field, "Tbl", "1.5", "X"},
      {"JobTbl{}", Form::Table, "JobTbl", "", ""},
      {"", Form::Malformed, "", "", ""},
      {"Tbl[", Form::Malformed, "", "", ""},
      {"Tbl[1]", Form::Malformed, "", "", ""},
      {"Tbl[1].", Form::Malformed, "", "", ""},
      {"[1].X", Form::Malformed, "", "", ""},
      {"Tbl[].X", Form::Malformed, "", "", ""},
      {"Tbl[1].X.Y", Form::Malformed, "", "", ""},
      {"Tbl[1]X", Form::Malformed, "", "", ""},
      {"{}", Form::Malformed, "", "", ""},
      {"Tbl{}.X", Form::Malformed, "", "", ""},
      {"Money]", Form::Malformed, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const ParameterKey key = ParameterKey::Parse(c.key);
    EXPECT_EQ(key.form, c.form);
    EXPECT_EQ(key.name, c.name);
    EXPECT_EQ(key.row, c.row);
    EXPECT_EQ(key.field, c.field);
  }
}

// Insert returns kNone when the name was new and otherwise the position already held; Find returns
// the position or -1.
TEST(NameIndexTest, FindsEveryNameAcrossGrowthAndRefusesDuplicates) {
  // The index keeps positions only and reads the names from their owner.
  std::vector<std::string> names;
  // Captures the vector by reference and looks the name up on each call, so it stays right after
  // push_back has moved the strings; a view kept from before could dangle.
  const auto nameAt = [&](uint32_t p) -> std::string_view { return names[p]; };
  NameIndex index;
  EXPECT_EQ(index.Find("x", nameAt), -1) << "empty index";
  for (uint32_t i = 0; i < 1000; ++i) {
    names.push_back("Row" + std::to_string(i));
    ASSERT_EQ(index.Insert(names.back(), i, nameAt), NameIndex::kNone);
  }
  EXPECT_EQ(index.Insert("Row7", 99, nameAt), 7u) << "a name present keeps its position and gives it back";
  EXPECT_EQ(index.Size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(index.Find("Row" + std::to_string(i), nameAt), i);
  for (const char* missing : {"", "Row", "Row1000", "row7", "Row7 "}) EXPECT_EQ(index.Find(missing, nameAt), -1) << missing;
  index.Clear();
  EXPECT_EQ(index.Find("Row7", nameAt), -1);
  EXPECT_EQ(index.Insert("Row7", 7, nameAt), NameIndex::kNone);
}

// The quiet calls, TryGet and IsDefined, come first. If there is no value, a typed read must then
// log which part of the key failed: its form, the parameter or table, the row or the field.
TEST_F(ParameterStoreTest, ReadsByEveryKeyFormAndNamesTheKeyWhenItIsNotDefined) {
  struct Case {
    const char* key;
    std::optional<Value> value;  // what TryGet gives
    const char* error;           // what a typed read logs when there is no value
  };
  const Case cases[] = {
      {"Money", Value(100), ""},
      {"Name", Value("プレイヤー"), ""},
      {"AnswerTbl[2].Answer", Value(2), ""},
      {"ShopTbl[a].Title", Value("Alpha"), ""},
      {"ShopTbl[1.5].IsReleased", Value(true), ""},
      {"Nope", std::nullopt, "[ParameterStore]cannot read 'Nope': unknown parameter"},
      {"Nope[1].Answer", std::nullopt, "[ParameterStore]cannot read 'Nope[1].Answer': unknown table 'Nope'"},
      {"AnswerTbl[7].Answer", std::nullopt,
       "[ParameterStore]cannot read 'AnswerTbl[7].Answer': unknown row '7' of table 'AnswerTbl'"},
      {"AnswerTbl[1].Nope", std::nullopt,
       "[ParameterStore]cannot read 'AnswerTbl[1].Nope': unknown field 'Nope' of table 'AnswerTbl'"},
      {"AnswerTbl[1]", std::nullopt, "[ParameterStore]cannot read 'AnswerTbl[1]': malformed key"},
      {"AnswerTbl{}", std::nullopt, "[ParameterStore]cannot read 'AnswerTbl{}': the key names a whole table"},
      {"money", std::nullopt, "[ParameterStore]cannot read 'money': unknown parameter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    log_->Clear();
    EXPECT_EQ(store_.TryGet(c.key), c.value);
    EXPECT_TRUE(log_->Lines().empty()) << "TryGet must not log";
    // A whole-table key is defined but holds no single value, so here IsDefined is true while
    // TryGet gives nothing.
    EXPECT_EQ(store_.IsDefined(c.key), c.value.has_value() || std::string_view(c.key) == "AnswerTbl{}");
    EXPECT_TRUE(log_->Lines().empty()) << "IsDefined must not log";
    if (!c.value) {
      EXPECT_EQ(store_.GetString(c.key), "");
      EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, c.error)) << (log_->Lines().empty() ? "" : log_->Lines()[0].text);
    }
  }
}

// A failed typed read gives 0, false, 0.0f or an empty string and logs why. The result alone
// cannot be told from a stored value of the same kind; TryGet makes that difference visible.
TEST_F(ParameterStoreTest, TypedReadsOfUnknownKeysOrOtherTypesGiveEmptyValuesAndLog) {
  EXPECT_EQ(store_.GetInt("Nope"), 0);
  EXPECT_FALSE(store_.GetBool("Nope"));
  EXPECT_EQ(store_.GetFloat("Nope"), 0.0f);
  // The count is three because each read logs its own line, even for a key already reported. The
  // text leaves out the "[ParameterStore]" prefix, so Count matches part of a line.
  EXPECT_EQ(log_->Count("cannot read 'Nope': unknown parameter"), 3u);

  EXPECT_EQ(store_.GetInt("Name"), 0);
  EXPECT_TRUE(log_->Contains("[ParameterStore]cannot read 'Name' as int: it holds string"));
  EXPECT_EQ(store_.GetString("Money"), "");
  EXPECT_TRUE(log_->Contains("[ParameterStore]cannot read 'Money' as string: it holds int"));
  EXPECT_FALSE(store_.GetBool("ShopTbl[a].Title"));
  EXPECT_TRUE(log_->Contains("[ParameterStore]cannot read 'ShopTbl[a].Title' as bool: it holds string"));

  log_->Clear();
  EXPECT_EQ(store_.GetFloat("Money"), 100.0f) << "an integer reads as its float value";
  EXPECT_EQ(store_.GetInt("AnswerTbl[3].Answer"), 3);
  EXPECT_TRUE(log_->Lines().empty());
}

// A value must have the parameter's own type, with one widening: 2 written to Ratio is read back
// as 2.0f. The other way is refused, so 1.5f leaves Money at 100, and an int does not pass as a
// bool. NaN has the right type for Ratio but is refused because it is not finite.
TEST_F(ParameterStoreTest, WritesOnlyDefinedKeysWithAFittingType) {
  struct Case {
    const char* key;
    Value value;
    bool written;
    Value after;  // TryGet after the write (ignored for keys that are not values)
    const char* error;
  };
  const Case cases[] = {
      {"Money", Value(250), true, Value(250), ""},
      {"Ratio", Value(2), true, Value(2.0f), ""},  // an int widens into a float parameter
      {"Ratio", Value(0.25f), true, Value(0.25f), ""},
      {"Flag", Value(true), true, Value(true), ""},
      {"Name", Value("张 三"), true, Value("张 三"), ""},
      {"AnswerTbl[2].Answer", Value(5), true, Value(5), ""},
      {"ShopTbl[b].IsReleased", Value(true), true, Value(true), ""},
      {"Money", Value("lots"), false, Value(100), "[ParameterStore]cannot write string to 'Money': it holds int; nothing written"},
      {"Money", Value(1.5f), false, Value(100), "[ParameterStore]cannot write float to 'Money': it holds int"},
      {"Name", Value(3), false, Value("プレイヤー"), "[ParameterStore]cannot write int to 'Name': it holds string"},
      {"Flag", Value(1), false, Value(false), "[ParameterStore]cannot write int to 'Flag': it holds bool"},
      {"Ratio", Value(std::nanf("")), false, Value(0.5f), "[ParameterStore]cannot write nan to 'Ratio': not a finite number"},
      {"AnswerTbl[1].Answer", Value(true), false, Value(1), "[ParameterStore]cannot write bool to 'AnswerTbl[1].Answer'"},
      {"Nope", Value(1), false, Value(), "[ParameterStore]cannot write 'Nope': unknown parameter"},
      {"AnswerTbl[9].Answer", Value(1), false, Value(), "[ParameterStore]cannot write 'AnswerTbl[9].Answer': unknown row '9'"},
      {"AnswerTbl{}", Value(1), false, Value(), "[ParameterStore]cannot write 'AnswerTbl{}': the key names a whole table"},
      {"Tbl[1].", Value(1), false, Value(), "[ParameterStore]cannot write 'Tbl[1].': malformed key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case starts from the defaults again; without this the refused writes to Money would
    // find 250 from the first case, not 100. Clear comes first because DefineParameter refuses a
    // name that exists, and the log is emptied last so that it holds lines of the write alone.
    store_.Clear();
    Define();
    log_->Clear();
    EXPECT_EQ(store_.Set(c.key, c.value), c.written);
    if (c.written) {
      EXPECT_TRUE(log_->Lines().empty());
    } else {
      EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, c.error)) << (log_->Lines().empty() ? "" : log_->Lines()[0].text);
    }
    if (const auto now = store_.TryGet(c.key)) {
      EXPECT_EQ(*now, c.after);
    }
    EXPECT_FALSE(store_.IsDefined("Nope")) << "a refused write defines nothing";
  }
}

TEST_F(ParameterStoreTest, TypedWritersGoThroughTheSameChecks) {
  EXPECT_TRUE(store_.SetInt("Money", 7));
  EXPECT_TRUE(store_.SetBool("Flag", true));
  EXPECT_TRUE(store_.SetString("Name", "林 小雨"));
  EXPECT_TRUE(store_.SetFloat("Ratio", 1.25f));
  EXPECT_FALSE(store_.SetString("Money", "7"));
  EXPECT_EQ(store_.GetInt("Money"), 7);
  EXPECT_TRUE(store_.GetBool("Flag"));
  EXPECT_EQ(store_.GetString("Name"), "林 小雨");
  EXPECT_EQ(store_.GetFloat("Ratio"), 1.25f);
}

// GetTable hands out a pointer to the store's own table, not a copy, so rows looked up before a
// write show the new value after it. Row order is the order of the AddRow calls.
TEST_F(ParameterStoreTest, GetTableEnumeratesRowsInTableOrderWithCurrentValues) {
  const ParameterTable* shop = store_.GetTable("ShopTbl{}");
  ASSERT_NE(shop, nullptr);
  std::vector<std::string> keys;
  for (const ParameterRow& row : *shop) keys.emplace_back(row.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "1.5"}));

  const auto alpha = shop->FindRow("a");
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->GetString("Title"), "Alpha");
  EXPECT_FALSE(alpha->Has("Coin"));
  EXPECT_EQ(alpha->Find("Coin"), std::nullopt);
  ASSERT_EQ(alpha->FieldCount(), 2u);
  // Fields are numbered from 0 in the order the table was declared: Title is 0 and IsReleased is
  // 1.
  EXPECT_EQ(alpha->FieldName(1), "IsReleased");

  ASSERT_TRUE(store_.SetBool("ShopTbl[a].IsReleased", true));
  EXPECT_TRUE(alpha->GetBool("IsReleased")) << "the handed-out table shows later writes";
  EXPECT_TRUE(shop->FindRow("a") == alpha) << "rows keep their identity";
  EXPECT_FALSE(shop->FindRow("b") == alpha);

  struct Case {
    const char* key;
    const char* error;
  };
  const Case refused[] = {
      {"ShopTbl", "[ParameterStore]cannot get table 'ShopTbl': a table key is the name followed by {}"},
      {"ShopTbl[a].Title", "[ParameterStore]cannot get table 'ShopTbl[a].Title'"},
      {"NoTbl{}", "[ParameterStore]cannot get table 'NoTbl{}': unknown table"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store_.GetTable(c.key), nullptr);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, c.error));
  }
}

// A name that contains key syntax could not be read back, since "Bad[1]" parses as a malformed
// key. The refused second definition of Money must also leave the first one whole, both its value
// and its scope.
TEST_F(ParameterStoreTest, RefusesDefinitionsThatCannotBeAddressedOrAlreadyExist) {
  EXPECT_FALSE(store_.DefineParameter("Money", ParameterScope::Save, Value(1)));
  EXPECT_FALSE(store_.DefineParameter("Bad[1]", ParameterScope::Save, Value(1)));
  EXPECT_FALSE(store_.DefineParameter("", ParameterScope::Save, Value(1)));
  EXPECT_FALSE(store_.DefineTable(ParameterTable("AnswerTbl", {}), ParameterScope::Save));
  EXPECT_EQ(store_.GetInt("Money"), 100);
  EXPECT_EQ(store_.ScopeOf("Money"), ParameterScope::System);

  // A refused row adds nothing: one accepted and three refused calls leave a size of 1. The values
  // must match the declared columns in number and type.
  ParameterTable table("T", {{"N", ValueType::Int}});
  EXPECT_TRUE(table.AddRow("1", {Value(1)}));
  EXPECT_FALSE(table.AddRow("1", {Value(2)})) << "duplicate row key";
  EXPECT_FALSE(table.AddRow("2", {Value("x")})) << "value of another type";
  EXPECT_FALSE(table.AddRow("3", {})) << "missing value";
  EXPECT_EQ(table.Size(), 1u);
}

// The new value is compared with the current one, so writing 100 over 100 leaves the counter
// alone, as do save-scoped and refused writes. Table fields count like single values.
TEST_F(ParameterStoreTest, CountsChangesOfSystemValuesOnly) {
  struct Step {
    const char* key;
    Value value;
    uint64_t countAfter;
  };
  const Step steps[] = {
      {"Money", Value(100), 0},  // equal to the current value: no change
      {"Money", Value(101), 1},
      {"Name", Value("x"), 1},  // save-scoped
      {"AnswerTbl[1].Answer", Value(9), 1},
      {"ShopTbl[a].IsReleased", Value(true), 2},
      {"ShopTbl[a].IsReleased", Value(true), 2},
      {"Money", Value("bad"), 2},  // refused
  };
  EXPECT_EQ(store_.SystemChangeCount(), 0u);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    store_.Set(s.key, s.value);
    EXPECT_EQ(store_.SystemChangeCount(), s.countAfter);
  }
  store_.ResetSaveScopeToDefaults();
  EXPECT_EQ(store_.SystemChangeCount(), 2u);
  // Money goes from 101 to 100 and ShopTbl[a].IsReleased from true to false, so the count is 2 + 2
  // = 4. Fields already at their defaults add nothing.
  store_.ResetToDefaults(ParameterScope::System);
  EXPECT_EQ(store_.SystemChangeCount(), 4u) << "resetting changed Money and one table field";
}

// A single value and a table field of each scope are changed, so the reset must choose by scope
// and not by the kind of entry.
TEST_F(ParameterStoreTest, NewGameResetsPerSaveValuesAndKeepsSystemValues) {
  store_.SetInt("Money", 999);
  store_.SetString("Name", "林 小雨");
  store_.SetInt("AnswerTbl[2].Answer", 8);
  store_.SetBool("ShopTbl[b].IsReleased", true);

  store_.ResetSaveScopeToDefaults();

  EXPECT_EQ(store_.GetString("Name"), "プレイヤー");
  EXPECT_EQ(store_.GetInt("AnswerTbl[2].Answer"), 2);
  EXPECT_EQ(store_.GetInt("Money"), 999);
  EXPECT_TRUE(store_.GetBool("ShopTbl[b].IsReleased"));
}

// The snapshot goes through text, so numbers must survive printing and parsing: 0.1f has no exact
// binary form, yet the restored value is compared for equality.
TEST_F(ParameterStoreTest, SaveSnapshotRoundTripsThroughJsonTextAndLeavesSystemValuesAlone) {
  store_.SetFloat("Ratio", 0.1f);
  store_.SetBool("Flag", true);
  store_.SetString("Name", "林 小雨");
  store_.SetInt("AnswerTbl[2].Answer", 8);
  const std::string text = store_.SnapshotSaveScope().dump();

  const auto snapshot = nlohmann::json::parse(text);
  EXPECT_FALSE(snapshot["params"].contains("Money")) << "system values are not part of a save";
  EXPECT_EQ(snapshot["tables"]["AnswerTbl"], nlohmann::json::parse(R"({"2": {"Answer": 8}})"))
      << "only table fields that differ from the sheet";

  // Puts the save values back to their defaults, so the values checked below must come from the
  // snapshot. Money is changed after the snapshot and has to stay 5.
  store_.ResetSaveScopeToDefaults();
  store_.SetInt("Money", 5);
  ASSERT_TRUE(store_.RestoreSaveScope(snapshot));

  EXPECT_EQ(store_.GetFloat("Ratio"), 0.1f);
  EXPECT_TRUE(store_.GetBool("Flag"));
  EXPECT_EQ(store_.GetString("Name"), "林 小雨");
  EXPECT_EQ(store_.GetInt("AnswerTbl[2].Answer"), 8);
  EXPECT_EQ(store_.GetInt("AnswerTbl[1].Answer"), 1);
  EXPECT_EQ(store_.GetInt("Money"), 5);
}

// Restore works entry by entry: what fits is applied, what does not is skipped with a warning, and
// the call still returns true. Row 1 shows both, since Answer becomes 11 while Extra is skipped.
TEST_F(ParameterStoreTest, RestoreStartsFromDefaultsAndSkipsWhatNoLongerFits) {
  store_.SetInt("AnswerTbl[3].Answer", 30);  // not in the snapshot: must go back to the default
  store_.SetString("Name", "old");
  // 4294967296 is 2 to the power of 32, so cutting it to 32 bits would give 0; the default 2 is
  // expected instead. Name holds a number for a string parameter and goes back to its default, not
  // to "old".
  const auto snapshot = nlohmann::json::parse(R"({
    "params": {"Name": 12, "Flag": true, "Gone": 1, "Ratio": 3, "Money": 7},
    "tables": {"AnswerTbl": {"1": {"Answer": 11, "Extra": 1}, "99": {"Answer": 1}, "2": {"Answer": 4294967296}},
               "GoneTbl": {"1": {"X": 1}}}
  })");
  ASSERT_TRUE(store_.RestoreSaveScope(snapshot));

  EXPECT_TRUE(store_.GetBool("Flag"));
  EXPECT_EQ(store_.GetFloat("Ratio"), 3.0f) << "a stored integer widens into a float parameter";
  EXPECT_EQ(store_.GetInt("AnswerTbl[1].Answer"), 11);
  EXPECT_EQ(store_.GetString("Name"), "プレイヤー");
  EXPECT_EQ(store_.GetInt("AnswerTbl[2].Answer"), 2) << "out of the 32-bit range";
  EXPECT_EQ(store_.GetInt("AnswerTbl[3].Answer"), 3);
  EXPECT_EQ(store_.GetInt("Money"), 100) << "a system value in a save is not applied";

  // A missing row or table is reported under its own key, as "AnswerTbl[99]" or "GoneTbl{}",
  // without naming the fields inside it.
  const char* warnings[] = {
      "[ParameterStore]skipped stored save value 'Name': number does not fit string",
      "[ParameterStore]skipped stored save value 'Gone': no longer defined",
      "[ParameterStore]skipped stored save value 'Money': it is now system-scoped",
      "[ParameterStore]skipped stored save value 'AnswerTbl[1].Extra': no longer defined",
      "[ParameterStore]skipped stored save value 'AnswerTbl[99]': no longer defined",
      "[ParameterStore]skipped stored save value 'AnswerTbl[2].Answer': number does not fit int",
      "[ParameterStore]skipped stored save value 'GoneTbl{}': no longer defined",
  };
  for (const char* w : warnings) EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, w)) << w;
}

// The refusal has to come before the reset to defaults that a restore begins with; otherwise
// "kept" would be lost.
TEST_F(ParameterStoreTest, RestoreOfANonObjectChangesNothing) {
  store_.SetString("Name", "kept");
  EXPECT_FALSE(store_.RestoreSaveScope(nlohmann::json::array()));
  EXPECT_FALSE(store_.RestoreSaveScope(nlohmann::json("text")));
  EXPECT_EQ(store_.GetString("Name"), "kept");
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "[ParameterStore]cannot restore save values: the snapshot is array"));
}

TEST_F(ParameterStoreTest, SystemSnapshotHoldsSystemParametersAndChangedSystemTableFields) {
  store_.SetInt("Money", 42);
  store_.SetBool("ShopTbl[a].IsReleased", true);
  store_.SetString("Name", "x");
  const auto snapshot = store_.SnapshotSystemScope();
  // The whole JSON is compared, so neither the save-scoped Name nor the ShopTbl fields still at
  // their defaults may appear.
  EXPECT_EQ(snapshot, nlohmann::json::parse(R"({"params": {"Money": 42},
                                                "tables": {"ShopTbl": {"a": {"IsReleased": true}}}})"));

  store_.ResetToDefaults(ParameterScope::System);
  ASSERT_TRUE(store_.RestoreSystemScope(snapshot));
  EXPECT_EQ(store_.GetInt("Money"), 42);
  EXPECT_TRUE(store_.GetBool("ShopTbl[a].IsReleased"));
  EXPECT_EQ(store_.GetString("Name"), "x") << "restoring system values leaves the save values";
}

}  // namespace
}  // namespace story
