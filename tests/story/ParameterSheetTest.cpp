/*
 * Tests that load tab-separated parameter sheets into a ParameterStore, and that write the store's
 * system-scope values to a JSON file and read them back. Sheet text or a content folder goes
 * through ParameterSheet, which fills the store and returns a SheetLoadReport; the tests then
 * compare that report, the captured log and the values read by address. A LogCapture has to exist
 * before the load whose lines it should hold. The system file tests define parameters first and
 * load the file second, since a stored value is taken only where a definition of the same type
 * exists. The last two tests read the game's own content, so an edit to that content can fail
 * them.
 */
#include "story/ParameterSheet.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/DurableWrite.h"
#include "engine/Log.h"
#include "story/SystemParameterFile.h"

namespace story {
namespace {

namespace fs = std::filesystem;

// Holds content roots, not sheets: a test passes a folder below it, and the loader looks for
// params/Params.tsv and params/tables inside that folder.
const fs::path kFixtures = fs::path(SN_TEST_DATA) / "story" / "params";

// Collects log lines in memory from its construction on. The sink is shared with the log, so the
// lines can be read here while the log still writes to it.
class LogCapture {
 public:
  engine::MemoryLogSink& operator*() { return *sink_; }
  engine::MemoryLogSink* operator->() { return sink_.get(); }
  // Joins the texts without their levels; the tests append it to failure messages, so a missing
  // line can be compared with what was really logged.
  std::string Dump() const {
    std::string out;
    for (const auto& line : sink_->Lines()) out += line.text + "\n";
    return out;
  }

 private:
  // Must stay declared before handle_: members are initialised in declaration order, and AddSink
  // needs the finished sink.
  std::shared_ptr<engine::MemoryLogSink> sink_ = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle handle_ = engine::Log::AddSink(sink_);
};

// A new empty folder that is deleted with the object. The process id keeps test programs that run
// at the same time apart, and the counter keeps several folders within one process apart: process
// 4711 gets sn_params_4711_0, then sn_params_4711_1.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("sn_params_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // An earlier process with the same id may have ended without its destructor, so leftovers are
    // removed before the folder is created.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The overload with an error code reports failure without a filesystem exception; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Loads one folder of deliberately faulty sheets and checks three views of the same result: log
// lines, report diagnostics and the contents of the store. A new kind of error needs a fixture row
// and an entry in errors, because the totals are compared exactly.
TEST(ParameterSheetTest, BadRowsAreReportedWithFileLineAndCellWhileTheGoodRowsLoad) {
  LogCapture log;
  ParameterStore store;
  const SheetLoadReport report = ParameterSheet::Load(kFixtures / "errors", store);

  // An entry may be just part of the logged text; the one for the type 'number' stops before the
  // list of valid types. 2147483648 is one more than the largest 32-bit int, so it tests overflow
  // rather than bad digits. Broken.tsv appears twice because a bad scope line does not stop the
  // header check.
  const char* errors[] = {
      "[ParameterSheet]params/Params.tsv:4: bad integer 'abc' in Default",
      "[ParameterSheet]params/Params.tsv:6: bad boolean 'yes' (true or false) in Default",
      "[ParameterSheet]params/Params.tsv:9: duplicate parameter 'Money' (the one on line 3 is kept)",
      "[ParameterSheet]params/Params.tsv:10: bad type 'date' in Type (int, float, bool or string)",
      "[ParameterSheet]params/Params.tsv:11: bad scope 'global' in Scope (save or system)",
      "[ParameterSheet]params/Params.tsv:12: bad name 'Bad[Name]' in Name",
      "[ParameterSheet]params/Params.tsv:13: empty Name",
      "[ParameterSheet]params/Params.tsv:15: bad integer '2147483648' in Default",
      "[ParameterSheet]params/tables/ItemTbl.tsv:5: bad integer 'x' in Price",
      "[ParameterSheet]params/tables/ItemTbl.tsv:8: duplicate row key 'b' (the row on line 4 is kept)",
      "[ParameterSheet]params/tables/ItemTbl.tsv:9: empty Key",
      "[ParameterSheet]params/tables/ItemTbl.tsv:10: bad boolean 'maybe' (true or false) in OnSale",
      "[ParameterSheet]params/tables/ItemTbl.tsv:12: row key 'x].y' holds \"].\", so no address can reach it",
      "[ParameterSheet]params/tables/NoteTbl.tsv:1: bad type 'number' in header 'Count:number'",
      "[ParameterSheet]params/tables/NoteTbl.tsv:1: duplicate field 'Text' in header; the later column is ignored",
      "[ParameterSheet]params/tables/Broken.tsv:1: bad scope line '#scope sometimes'",
      "[ParameterSheet]params/tables/Broken.tsv:2: the header row must start with Key, not 'Title:string'",
  };
  for (const char* e : errors) EXPECT_TRUE(log->Contains(engine::LogLevel::Error, e)) << e << "\n" << log.Dump();
  // The loop above would miss additional errors; the exact count catches them.
  EXPECT_EQ(report.ErrorCount(), std::size(errors)) << log.Dump();
  // A cell beyond the last header column is a warning, so it does not count in ErrorCount and does
  // not make its row bad.
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                            "[ParameterSheet]params/tables/ItemTbl.tsv:11: cell 'stray' has no header column and is ignored"));
  // The report holds the same problems as values that name the cell's column (CRLF lines too).
  ASSERT_EQ(report.diagnostics.size(), std::size(errors) + 1);
  // One diagnostic more than the errors array, for the stray cell warning.
  std::vector<std::string> formatted;
  for (const auto& d : report.diagnostics) formatted.push_back(engine::FormatDiagnostic(d));
  // Columns count from 1 and a tab counts as one character: after "Bad1", tab, "int", tab the next
  // cell starts at 4 + 1 + 3 + 1 + 1 = 10.
  const char* located[] = {
      "params/Params.tsv:4:10: error: bad integer 'abc' in Default",
      "params/Params.tsv:6:11: error: bad boolean 'yes' (true or false) in Default",
      "params/Params.tsv:9:1: error: duplicate parameter 'Money' (the one on line 3 is kept)",
      "params/tables/ItemTbl.tsv:5:9: error: bad integer 'x' in Price",
      "params/tables/ItemTbl.tsv:11:16: warning: cell 'stray' has no header column and is ignored",
      "params/tables/NoteTbl.tsv:1",
  };
  // Compared by prefix, so the NoteTbl entry can stop after the line number and leave the column
  // open.
  for (const char* l : located) {
    EXPECT_TRUE(std::any_of(formatted.begin(), formatted.end(), [&](const std::string& f) { return f.starts_with(l); }))
        << l << "\n" << fmt::format("{}", fmt::join(formatted, "\n"));
  }

  // The good rows, with the first of two duplicates.
  EXPECT_EQ(report.parameters, 5u);
  EXPECT_EQ(store.TryGet("Money"), Value(100));
  EXPECT_EQ(store.ScopeOf("Money"), ParameterScope::System);
  EXPECT_EQ(store.TryGet("Ratio"), Value(1.5f));
  EXPECT_EQ(store.ScopeOf("Ratio"), ParameterScope::Save);
  EXPECT_EQ(store.TryGet("Greeting"), Value(" 你好 ")) << "texts are kept as written";
  // An empty Default cell is valid and gives the type's empty value, here 0, unlike a cell that
  // cannot be parsed.
  EXPECT_EQ(store.TryGet("Empty"), Value(0));
  EXPECT_EQ(store.ScopeOf("Empty"), ParameterScope::System);
  EXPECT_EQ(store.TryGet("Last"), Value(true));
  // A refused row defines nothing. It does not fall back to an empty value, so a reader can tell a
  // broken parameter from one that is 0.
  for (const char* missing : {"Bad1", "Flag", "When", "Scoped", "Big"}) EXPECT_FALSE(store.IsDefined(missing)) << missing;

  EXPECT_EQ(report.tables, 2u);
  // The suffix {} addresses a whole table, while ItemTbl[b].Title addresses one field of one row.
  const ParameterTable* items = store.GetTable("ItemTbl{}");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(store.ScopeOf("ItemTbl{}"), ParameterScope::System);
  // "b" comes before "a" in the expected list, which shows that rows are kept in file order and
  // not sorted by key.
  std::vector<std::string> keys;
  for (const auto& row : *items) keys.emplace_back(row.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c", "e"})) << "file order, bad rows left out";
  EXPECT_EQ(store.TryGet("ItemTbl[b].Title"), Value("Bravo"));
  EXPECT_EQ(store.TryGet("ItemTbl[a].Price"), Value(10));
  EXPECT_EQ(store.TryGet("ItemTbl[c].Price"), Value(0)) << "an empty cell is the type's empty value";
  EXPECT_EQ(store.TryGet("ItemTbl[e].OnSale"), Value(false));

  EXPECT_EQ(store.ScopeOf("NoteTbl{}"), ParameterScope::Save);
  EXPECT_EQ(store.TryGet("NoteTbl[1].Text"), Value("hello")) << "the first of two columns is read";
  EXPECT_EQ(store.TryGet("NoteTbl[1].Level"), Value(3));
  // A column with a bad type is dropped by itself and the rest of NoteTbl loads, whereas a header
  // without Key, as in Broken, refuses the whole table.
  EXPECT_FALSE(store.IsDefined("NoteTbl[1].Count"));
  EXPECT_FALSE(store.IsDefined("Broken{}"));
  EXPECT_FALSE(store.IsDefined("ignored{}"));
}

// Follows table texts through load, write, snapshot and reset. The sheet's values serve as the
// defaults, so they must survive writes to the same fields.
TEST(ParameterSheetTest, TableTextsKeepTheirLinesAndTheSheetsValuesAcrossWritesAndResets) {
  // A multi-line cell moves the lines of the rows after it; a key with "" is rewritten by the
  // parser, so it is not a span of the file's text.
  const std::string text =
      "Key\tTitle:string\tN:int\n"
      "a\t\"two\nlines\"\t1\n"
      "\"q\"\"k\"\tquoted\t2\n"
      "b\tplain\t3\n"
      "\"q\"\"k\"\tagain\t4\n";
  ParameterStore store;
  const SheetLoadReport report = ParameterSheet::LoadTable(text, "params/tables/T.tsv", "T", store);
  // The duplicate is recognised by the parsed key q"k, not by its quoted spelling in the file, and
  // its line counts the break inside row a.
  ASSERT_EQ(report.diagnostics.size(), 1u);
  EXPECT_EQ(engine::FormatDiagnostic(report.diagnostics[0]),
            "params/tables/T.tsv:6:1: error: duplicate row key 'q\"k' (the row on line 4 is kept)");
  const ParameterTable* table = store.GetTable("T{}");
  ASSERT_NE(table, nullptr);
  std::vector<std::pair<std::string, int>> rows;
  for (const ParameterRow& row : *table) rows.emplace_back(row.Key(), row.Line());
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"a", 2}, {"q\"k", 4}, {"b", 5}}));
  EXPECT_EQ(table->FindRow("a")->GetString("Title"), "two\nlines");

  // Two writes to one field: the snapshot below must hold just the later text.
  ASSERT_TRUE(store.SetString("T[a].Title", "first"));
  ASSERT_TRUE(store.SetString("T[a].Title", "second"));
  ASSERT_TRUE(store.SetString("T[b].Title", "changed"));
  ASSERT_TRUE(store.SetInt("T[q\"k].N", 2));  // its sheet value: nothing changes
  // The snapshot holds differences from the sheet, so the row q"k, written with its own value,
  // does not appear at all.
  EXPECT_EQ(store.SnapshotSaveScope()["tables"],
            nlohmann::json::parse(R"({"T": {"a": {"Title": "second"}, "b": {"Title": "changed"}}})"));
  ASSERT_TRUE(store.SetString("T[b].Title", "plain"));
  EXPECT_EQ(store.SnapshotSaveScope()["tables"], nlohmann::json::parse(R"({"T": {"a": {"Title": "second"}}})"))
      << "a field written back to the sheet's value is not saved";

  // Reset returns to the sheet's texts, not to empty ones, and leaves no differences to save.
  store.ResetSaveScopeToDefaults();
  EXPECT_EQ(store.GetString("T[a].Title"), "two\nlines");
  EXPECT_EQ(store.GetString("T[b].Title"), "plain");
  EXPECT_EQ(store.SnapshotSaveScope()["tables"], nlohmann::json::object());
  // Texts written after the reset reuse the freed entries without touching the sheet's.
  ASSERT_TRUE(store.SetString("T[b].Title", "again"));
  ASSERT_TRUE(store.SetString("T[q\"k].Title", "other"));
  // Row a was not written after the reset; if a reused entry overlapped the sheet's texts, this
  // read would show "again" or "other".
  EXPECT_EQ(store.GetString("T[a].Title"), "two\nlines");
  EXPECT_EQ(store.GetString("T[b].Title"), "again");
  EXPECT_EQ(store.GetString("T[q\"k].Title"), "other");
}

// Covers problems that belong to a file as a whole, first in separate stores and then with several
// loads into one store.
TEST(ParameterSheetTest, FileLevelProblemsAreReportedAndLeaveTheRestUsable) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // A null error marks a text that must load without errors.
  const Case tables[] = {
      {"no header", "# only a comment\n\n", "[ParameterSheet]t.tsv: no header row (Key, then Field:type columns)"},
      {"unterminated quote", "Key\tText\n1\t\"open\n2\tx\n", "[ParameterSheet]t.tsv:2: unterminated quoted cell"},
      {"scope after the header is only a comment", "Key\tN:int\n#scope system\n1\t2\n", nullptr},
  };
  for (const auto& c : tables) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ParameterStore store;
    const auto report = ParameterSheet::LoadTable(c.text, "t.tsv", "T", store);
    if (c.error) {
      EXPECT_TRUE(log->Contains(engine::LogLevel::Error, c.error)) << log.Dump();
    } else {
      EXPECT_TRUE(report.Ok()) << log.Dump();
      // Save is the scope of a table without a scope line. Had the late #scope line counted, this
      // would be System.
      EXPECT_EQ(store.ScopeOf("T{}"), ParameterScope::Save);
      EXPECT_EQ(store.TryGet("T[1].N"), Value(2));
    }
  }

  LogCapture log;
  ParameterStore store;
  // The message names both required columns although just Type is absent here.
  EXPECT_FALSE(ParameterSheet::LoadParameters("Name\tDefault\nMoney\t1\n", "p.tsv", store).Ok());
  EXPECT_TRUE(log->Contains("[ParameterSheet]p.tsv:1: the header row needs the columns Name and Type"));
  // The table name is an argument, not part of the text, so the message has no line number. A dot
  // would also clash with the one that separates row and field in T[a].Title.
  EXPECT_FALSE(ParameterSheet::LoadTable("Key\n1\n", "x.tsv", "Bad.Name", store).Ok());
  EXPECT_TRUE(log->Contains("[ParameterSheet]x.tsv: bad table name 'Bad.Name'"));

  // Multi-line quoted cells keep their line break and the line count of later rows.
  ASSERT_TRUE(ParameterSheet::LoadTable("Key\tMessage\nA\t\"one\ntwo\"\nB\t\"x\"\"y\"\nC\tbad\t\"\n", "m.tsv", "M", store)
                  .ErrorCount() == 1);
  // These two rows come before the unterminated cell and must load in spite of it.
  EXPECT_EQ(store.TryGet("M[A].Message"), Value("one\ntwo"));
  EXPECT_EQ(store.TryGet("M[B].Message"), Value("x\"y"));
  EXPECT_TRUE(log->Contains("[ParameterSheet]m.tsv:5: unterminated quoted cell")) << log.Dump();
}

// Rows are taken in batches; what goes wrong is still reported in the order of the lines, the
// file's own problems first, and the rows around a bad one load.
TEST(ParameterSheetTest, ProblemsOfALongFileAreReportedInLineOrder) {
  // Both texts are built side by side, so the same faults can be compared in a parameter sheet and
  // in a table.
  std::string sheet = "Name\tType\tDefault\n";
  std::string table = "Key\tN:int\n";
  for (int i = 2; i <= 40; ++i) {
    const std::string name = i == 20 || i == 38 ? "P3" : fmt::format("P{}", i);
    sheet += fmt::format("{}\t{}\t{}\n", name, i == 22 ? "date" : "int", i);
    table += fmt::format("{}\t{}\n", name, i == 22 ? "x" : std::to_string(i));
  }
  sheet += "Open\tstring\t\"no end\n";
  table += "Open\t\"no end\n";
  struct Case {
    const char* what;
    // A plain function pointer gives the two loaders, whose parameters differ, one signature;
    // lambdas without captures convert to it.
    SheetLoadReport (*load)(const std::string&, ParameterStore&);
    const char* file;
    // Refers to the local strings above, which outlive the array of cases.
    const std::string& text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"sheet", [](const std::string& t, ParameterStore& s) { return ParameterSheet::LoadParameters(t, "p.tsv", s); },
       "p.tsv", sheet,
       {"p.tsv:41:13: error: unterminated quoted cell",
        "p.tsv:20:1: error: duplicate parameter 'P3' (the one on line 3 is kept)",
        "p.tsv:22:5: error: bad type 'date' in Type (int, float, bool or string)",
        "p.tsv:38:1: error: duplicate parameter 'P3' (the one on line 3 is kept)"}},
      {"table", [](const std::string& t, ParameterStore& s) { return ParameterSheet::LoadTable(t, "t.tsv", "T", s); },
       "t.tsv", table,
       {"t.tsv:41:6: error: unterminated quoted cell",
        "t.tsv:20:1: error: duplicate row key 'P3' (the row on line 3 is kept)",
        "t.tsv:22:5: error: bad integer 'x' in N",
        "t.tsv:38:1: error: duplicate row key 'P3' (the row on line 3 is kept)",
        "t.tsv:41:6: error: bad integer 'no end\n' in N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ParameterStore store;
    const SheetLoadReport report = c.load(c.text, store);
    std::vector<std::string> formatted;
    for (const auto& d : report.diagnostics) formatted.push_back(engine::FormatDiagnostic(d));
    // Comparing the whole list checks the order as well as the presence of the messages.
    EXPECT_EQ(formatted, c.expected);
    // An empty prefix means plain parameter names; with "T[" the name P21 becomes the address
    // T[P21].N.
    const std::string key = std::string(c.what) == "sheet" ? "" : "T[";
    const auto read = [&](const std::string& name) {
      return store.TryGet(key.empty() ? name : key + name + "].N");
    };
    EXPECT_EQ(read("P3"), Value(3));
    EXPECT_EQ(read("P21"), Value(21));
    EXPECT_EQ(read("P23"), Value(23));
    EXPECT_EQ(read("P40"), Value(40));
    EXPECT_FALSE(read("P22").has_value());
  }
}

// Every column of the header refused: the rows still load as keys without fields, and a
// duplicate among them is still found.
TEST(ParameterSheetTest, ATableWhoseColumnsAreAllRefusedKeepsItsKeys) {
  LogCapture log;
  ParameterStore store;
  // The key c].d is refused because an address T[c].d].N would seem to end its key after c.
  const SheetLoadReport report =
      ParameterSheet::LoadTable("Key\tValue:date\na\t1\nb\t2\na\t3\nc].d\t4\n", "t.tsv", "T", store);
  std::vector<std::string> formatted;
  for (const auto& d : report.diagnostics) formatted.push_back(engine::FormatDiagnostic(d));
  // The cells 1 to 4 give no stray cell warning: their column has a header, although a refused
  // one.
  EXPECT_EQ(formatted, (std::vector<std::string>{
                           "t.tsv:1:5: error: bad type 'date' in header 'Value:date' (int, float, bool or string); "
                           "the column is ignored",
                           "t.tsv:4:1: error: duplicate row key 'a' (the row on line 2 is kept)",
                           "t.tsv:5: error: row key 'c].d' holds \"].\", so no address can reach it",
                       }));
  const ParameterTable* table = store.GetTable("T{}");
  ASSERT_NE(table, nullptr);
  // Rows a and b remain; the duplicate and the unreachable key are left out.
  EXPECT_EQ(table->Size(), 2u);
  EXPECT_TRUE(table->FindRow("b").has_value());
}

// The store is cleared even when the new sheet cannot be read, so "Old" must not survive. An
// absent tables folder adds no second error.
TEST(ParameterSheetTest, MissingSheetIsAnErrorAndLoadingAgainReplacesTheDefinitions) {
  LogCapture log;
  ParameterStore store;
  store.DefineParameter("Old", ParameterScope::Save, Value(1));
  const TempDir dir;
  const auto report = ParameterSheet::Load(dir.Path(), store);
  EXPECT_EQ(report.ErrorCount(), 1u);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "[ParameterSheet]params/Params.tsv: cannot read"));
  EXPECT_FALSE(store.IsDefined("Old"));
}

// What counts is where a link leads, not that it is a link: one target lies outside the content
// root and one inside it.
TEST(ParameterSheetTest, LinksUnderTheTablesFolderThatLeadOutsideTheContentAreNotRead) {
  LogCapture log;
  const TempDir outside;
  const TempDir dir;
  ASSERT_TRUE(engine::WriteFileDurably(outside.Path() / "Secret.tsv", "Key\tText\nk\tsecret\n"));
  // A sheet with just a header is enough here and avoids the missing sheet error.
  ASSERT_TRUE(engine::WriteFileDurably(dir.Path() / "params" / "Params.tsv", "Name\tType\tDefault\tScope\n"));
  // Has to come before the links, because create_symlink does not create folders and this write
  // brings params/tables into being. The header gives Text no type, which makes it a string
  // column.
  ASSERT_TRUE(engine::WriteFileDurably(dir.Path() / "params" / "tables" / "Inside.tsv", "Key\tText\nk\tinside\n"));
  fs::create_symlink(outside.Path() / "Secret.tsv", dir.Path() / "params" / "tables" / "Secret.tsv");
  fs::create_symlink(dir.Path() / "params" / "tables" / "Inside.tsv", dir.Path() / "params" / "tables" / "Alias.tsv");
  ParameterStore store;
  ParameterSheet::Load(dir.Path(), store);
  EXPECT_FALSE(store.IsDefined("Secret{}"));
  // The log names the link's path inside the content, not its target.
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "refused path outside the content folder: params/tables/Secret.tsv"));
  EXPECT_EQ(store.TryGet("Inside[k].Text"), Value("inside"));
  EXPECT_EQ(store.TryGet("Alias[k].Text"), Value("inside")) << "a link that stays inside is read";
}

// --- system parameter file --------------------------------------------------------------------

class SystemParameterFileTest : public ::testing::Test {
 protected:
  // Static, so a test can give a second store the same definitions. It mixes both scopes, plain
  // parameters and a table, because the system file must keep them apart.
  static void Define(ParameterStore& store) {
    store.DefineParameter("Money", ParameterScope::System, Value(0));
    store.DefineParameter("LoginBonusDateTime", ParameterScope::System, Value("0001/01/01 00:00:00"));
    store.DefineParameter("Day", ParameterScope::Save, Value(1));
    ParameterTable costumes("CostumeTbl", {{"Title", ValueType::String}, {"IsReleased", ValueType::Bool}});
    // Values follow the order of the fields in the table's constructor: Title, then IsReleased.
    costumes.AddRow("1", {Value("浴衣"), Value(false)});
    costumes.AddRow("2", {Value("校服"), Value(false)});
    store.DefineTable(std::move(costumes), ParameterScope::System);
  }
  void SetUp() override { Define(store_); }

  fs::path File() const { return dir_.Path() / std::string(SystemParameterFile::FileName); }

  // GoogleTest creates a new fixture object for each test, so log, folder and store start fresh
  // every time.
  LogCapture log_;
  TempDir dir_;
  ParameterStore store_;
};

// Walks through one session and the start of the next. SaveIfChanged returns true only when it
// wrote, so false here can mean that there was nothing to do.
TEST_F(SystemParameterFileTest, WritesOnlyAfterAChangeAndRoundTrips) {
  SystemParameterFile file(store_);
  // A missing file is the normal first start and has its own result, separate from Damaged.
  EXPECT_EQ(file.Load(File()).result, SystemParameterFile::LoadResult::Missing);
  EXPECT_FALSE(file.SaveIfChanged(File())) << "nothing changed yet";
  EXPECT_FALSE(fs::exists(File()));

  store_.SetInt("Day", 9);  // a per-save value is no business of this file
  EXPECT_FALSE(file.SaveIfChanged(File()));

  store_.SetInt("Money", 2500);
  store_.SetString("LoginBonusDateTime", "2024/07/20 09:30:00");
  // One table field among the changes, to show that tables are written along with plain
  // parameters.
  store_.SetBool("CostumeTbl[2].IsReleased", true);
  EXPECT_TRUE(file.HasUnsavedChanges());
  EXPECT_TRUE(file.SaveIfChanged(File()));
  EXPECT_FALSE(file.HasUnsavedChanges());
  EXPECT_FALSE(file.SaveIfChanged(File()));

  // A second store with the same definitions stands for the next start of the game; whatever it
  // knows beyond the defaults came from the file.
  ParameterStore next;
  Define(next);
  SystemParameterFile nextFile(next);
  EXPECT_EQ(nextFile.Load(File()).result, SystemParameterFile::LoadResult::Loaded);
  EXPECT_EQ(next.GetInt("Money"), 2500);
  EXPECT_EQ(next.GetString("LoginBonusDateTime"), "2024/07/20 09:30:00");
  EXPECT_TRUE(next.GetBool("CostumeTbl[2].IsReleased"));
  EXPECT_FALSE(next.GetBool("CostumeTbl[1].IsReleased"));
  // The first store had 9. The default 1 shows that the save-scope value was not written to the
  // file.
  EXPECT_EQ(next.GetInt("Day"), 1);
  EXPECT_FALSE(nextFile.SaveIfChanged(File())) << "loading is not a change";
}

// A value that does not fit is skipped alone: its neighbours load and the result is still Loaded.
// Types are matched strictly, so the number 1 is not taken as true.
TEST_F(SystemParameterFileTest, StoredValuesThatNoLongerFitTheSheetAreSkipped) {
  ASSERT_TRUE(engine::WriteFileDurably(File(), R"({"version": 1,
      "params": {"Money": "lots", "Removed": 3, "LoginBonusDateTime": "2024/07/20 09:30:00"},
      "tables": {"CostumeTbl": {"1": {"IsReleased": 1}, "2": {"IsReleased": true}}, "OldTbl": {}}})"));
  SystemParameterFile file(store_);
  EXPECT_EQ(file.Load(File()).result, SystemParameterFile::LoadResult::Loaded);
  EXPECT_EQ(store_.GetInt("Money"), 0);
  EXPECT_EQ(store_.GetString("LoginBonusDateTime"), "2024/07/20 09:30:00");
  EXPECT_FALSE(store_.GetBool("CostumeTbl[1].IsReleased"));
  EXPECT_TRUE(store_.GetBool("CostumeTbl[2].IsReleased"));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "skipped stored system value 'Money': string does not fit int"));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "skipped stored system value 'Removed': no longer defined"));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning,
                             "skipped stored system value 'CostumeTbl[1].IsReleased': number does not fit bool"));
  // Reported even though the stored table is empty, since the table itself is no longer defined.
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "skipped stored system value 'OldTbl{}': no longer defined"));
}

// Runs each kind of damage through load, a save without changes, a save after a change and another
// save. The damaged bytes must stay on disk at every step, first in place and then as a copy.
TEST_F(SystemParameterFileTest, DamagedFileLoadsDefaultsAndIsKeptUntilAValueChanges) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* problem;  // the load's diagnostic after the path
  };
  const Case cases[] = {{"torn JSON", R"({"params": {"Money": 25)", ":1:24: error: not JSON"},
                        {"torn on a later line", "{\n  \"params\": {\n    \"Money\": 2x\n}", ":3:15: error: not JSON"},
                        {"not an object", "[1, 2]", ": error: not a JSON object"},
                        {"empty", "", ":1:1: error: not JSON"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const fs::path path = dir.Path() / "system_params.json";
    ASSERT_TRUE(engine::WriteFileDurably(path, c.bytes));
    ParameterStore store;
    Define(store);
    store.SetInt("Money", 77);  // left from before: a damaged file must still mean defaults
    // The capture is shared by the cases; without clearing it, a line from an earlier case would
    // stay among those searched.
    log_->Clear();

    SystemParameterFile file(store);
    const auto loaded = file.Load(path);
    EXPECT_EQ(loaded.result, SystemParameterFile::LoadResult::Damaged);
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(loaded.problem);
    EXPECT_EQ(engine::FormatDiagnostic(*loaded.problem), path.string() + c.problem);
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "[SystemParameterFile]" + path.string() + " is damaged"))
        << log_.Dump();
    EXPECT_EQ(store.GetInt("Money"), 0);

    // Falling back to defaults does not count as a change, otherwise this call would already
    // replace the damaged file.
    EXPECT_FALSE(file.SaveIfChanged(path));
    EXPECT_EQ(engine::ReadWholeFile(path), std::string(c.bytes)) << "untouched while nothing changed";

    store.SetInt("Money", 10);
    EXPECT_TRUE(file.SaveIfChanged(path));
    // The first real write moves the old contents aside under the same name plus ".damaged".
    EXPECT_EQ(engine::ReadWholeFile(dir.Path() / "system_params.json.damaged"), std::string(c.bytes));
    const auto written = nlohmann::json::parse(*engine::ReadWholeFile(path));
    EXPECT_EQ(written["params"]["Money"], 10);

    // If the copy were made again, it would now hold the valid file with Money 10 instead of the
    // damaged bytes.
    store.SetInt("Money", 11);
    EXPECT_TRUE(file.SaveIfChanged(path));
    EXPECT_EQ(engine::ReadWholeFile(dir.Path() / "system_params.json.damaged"), std::string(c.bytes))
        << "the copy is made once";
  }
}

// When a ".damaged" copy already exists, the next one gets the suffix ".damaged.2", so neither is
// lost.
TEST_F(SystemParameterFileTest, ASecondDamageKeepsTheFirstCopy) {
  ASSERT_TRUE(engine::WriteFileDurably(File().string() + ".damaged", "first"));
  ASSERT_TRUE(engine::WriteFileDurably(File(), "second"));
  SystemParameterFile file(store_);
  EXPECT_EQ(file.Load(File()).result, SystemParameterFile::LoadResult::Damaged);
  store_.SetInt("Money", 1);
  EXPECT_TRUE(file.SaveIfChanged(File()));
  EXPECT_EQ(engine::ReadWholeFile(File().string() + ".damaged"), std::string("first"));
  EXPECT_EQ(engine::ReadWholeFile(File().string() + ".damaged.2"), std::string("second"));
}

// Simulates a write that breaks off after three bytes. The file on disk must keep its former
// contents, and the store must still count as changed so that the next call tries again.
TEST_F(SystemParameterFileTest, AFailedWriteIsTriedAgainAndNeverTearsTheFile) {
  SystemParameterFile file(store_);
  file.Load(File());
  store_.SetInt("Money", 5);
  ASSERT_TRUE(file.SaveIfChanged(File()));
  // The valid file with Money 5, kept for a byte-for-byte comparison after the failed write.
  const auto before = engine::ReadWholeFile(File());

  store_.SetInt("Money", 6);
  engine::SetDurableWriteFaultAfterBytes(3);
  // An EXPECT, not an ASSERT: a failure must not skip the next line, or the fault would stay set
  // for the tests that follow.
  EXPECT_FALSE(file.SaveIfChanged(File()));
  engine::SetDurableWriteFaultAfterBytes(std::nullopt);
  EXPECT_EQ(engine::ReadWholeFile(File()), before);
  EXPECT_TRUE(file.HasUnsavedChanges());

  EXPECT_TRUE(file.SaveIfChanged(File()));
  EXPECT_EQ(nlohmann::json::parse(*engine::ReadWholeFile(File()))["params"]["Money"], 6);
}

// --- the game's own sheet ---------------------------------------------------------------------

TEST(GameParameterSheetTest, LoadsWithoutErrorsAndHasTheGamesKeysWithTheirTypes) {
  LogCapture log;
  ParameterStore store;
  // Reads the real content folder, so a typing error in the game's sheets already fails here.
  const auto report = ParameterSheet::Load(SN_DEFAULT_CONTENT, store);
  EXPECT_TRUE(report.Ok()) << log.Dump();

  struct Key {
    const char* key;
    ValueType type;
  };
  const Key keys[] = {
      {"Money", ValueType::Int}, {"Stamina", ValueType::Int}, {"StaminaTime", ValueType::String},
      {"StaminaRecoverVideoTime", ValueType::String}, {"LoginBonusDateTime", ValueType::String},
      {"SimpleGameDateTime", ValueType::String}, {"Weekly", ValueType::String}, {"Day", ValueType::Int},
      {"Month", ValueType::Int}, {"CLEAR_flag2", ValueType::Bool}, {"Start_Clear", ValueType::Bool},
      {"Catalog_flag", ValueType::Bool}, {"player_name", ValueType::String}, {"last_name", ValueType::String},
      {"first_name", ValueType::String}, {"Sorena_Love", ValueType::Int}, {"HairColor", ValueType::Int},
      {"HairBackType", ValueType::Int}, {"HairFrontType", ValueType::Int}, {"BodyColor", ValueType::Int},
      {"EyeColor", ValueType::Int}, {"EyeType", ValueType::Int}, {"BrowsType", ValueType::Int},
      {"MouthType", ValueType::Int}, {"ClothTiming", ValueType::Int}, {"ClothSelect", ValueType::Int},
      {"ClothNo", ValueType::Int}, {"FaceShine", ValueType::Int}, {"DefaultEyeType", ValueType::Int},
      {"MaxLastNameCount", ValueType::Int}, {"MaxFirstNameCount", ValueType::Int},
      {"MaxHobbyCount", ValueType::Int}, {"MaxPersonalityCount", ValueType::Int},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    const auto value = store.TryGet(k.key);
    // ASSERT leaves the whole test at the first missing key, so later keys are not checked in that
    // run.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->Type(), k.type);
  }

  struct Field {
    const char* table;
    std::vector<Key> fields;
  };
  const Field tables[] = {
      {"CostumeTbl",
       {{"Title", ValueType::String}, {"Type", ValueType::String}, {"Description", ValueType::String},
        {"Date", ValueType::String}, {"Path", ValueType::String}, {"Coin", ValueType::Int},
        {"IsReleased", ValueType::Bool}}},
      {"DatabaseTbl",
       {{"Title", ValueType::String}, {"Description", ValueType::String}, {"Path", ValueType::String},
        {"Coin", ValueType::Int}, {"IsReleased", ValueType::Bool}}},
      {"JobTbl", {{"Title", ValueType::String}, {"Money", ValueType::Int}, {"Stamina", ValueType::Int}}},
      {"TipsTbl", {{"Title", ValueType::String}, {"Value", ValueType::String}}},
      {"DialogTbl",
       {{"Title", ValueType::String}, {"Message", ValueType::String}, {"OK", ValueType::String},
        {"OK_Sub", ValueType::String}, {"NO", ValueType::String}, {"NO_Sub", ValueType::String}}},
      {"LastNameTbl", {{"Value", ValueType::String}}},
      {"FirstNameTbl", {{"Value", ValueType::String}}},
      {"HobbyTbl", {{"Value", ValueType::String}}},
      {"PersonalityTbl", {{"Type", ValueType::String}, {"Details", ValueType::String}}},
      {"AnswerTbl", {{"Answer", ValueType::Int}}},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    const ParameterTable* table = store.GetTable(std::string(t.table) + "{}");
    ASSERT_NE(table, nullptr);
    // Without this check an empty table would pass, since the loop below would have nothing to
    // look at.
    EXPECT_FALSE(table->Empty());
    for (const auto& row : *table) {
      for (const auto& f : t.fields) {
        // Fields are looked up in each row, and a missing one stops the test before the optional
        // is dereferenced below.
        ASSERT_NE(row.Find(f.key), std::nullopt) << row.Key() << "." << f.key;
        EXPECT_EQ(row.Find(f.key)->Type(), f.type) << row.Key() << "." << f.key;
      }
    }
  }
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(store.IsDefined("AnswerTbl[" + std::to_string(i) + "].Answer")) << i;
}

TEST(GameParameterSheetTest, StartsANewInstallationWithTheAgreedDefaults) {
  LogCapture log;
  ParameterStore store;
  ParameterSheet::Load(SN_DEFAULT_CONTENT, store);

  for (const char* key : {"LoginBonusDateTime", "StaminaTime", "StaminaRecoverVideoTime", "SimpleGameDateTime"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(store.GetString(key), "0001/01/01 00:00:00");
    // The text must also parse to the minimum date, because comparing strings alone would not show
    // that code working with dates sees the same value.
    EXPECT_EQ(engine::DateTime::ParseText(store.GetString(key)), engine::DateTime::MinValue());
  }
  EXPECT_EQ(store.GetString("player_name"), "プレイヤー");
  EXPECT_EQ(store.GetInt("Stamina"), 6) << "stamina starts full, so StaminaTime is the minimum";
  EXPECT_EQ(store.GetInt("Money"), 0);

  // Mixes three kinds of address: a parameter, a whole table and a single field, which has the
  // scope of its table.
  for (const char* key : {"Money", "Stamina", "StaminaTime", "StaminaRecoverVideoTime", "LoginBonusDateTime",
                          "SimpleGameDateTime", "CostumeTbl{}", "DatabaseTbl{}", "CostumeTbl[1].IsReleased"}) {
    EXPECT_EQ(store.ScopeOf(key), ParameterScope::System) << key;
  }
  for (const char* key : {"player_name", "Sorena_Love", "Day", "AnswerTbl{}"}) {
    EXPECT_EQ(store.ScopeOf(key), ParameterScope::Save) << key;
  }

  // The profile counts name exactly the rows 1..N of their tables.
  const std::pair<const char*, const char*> counts[] = {{"MaxLastNameCount", "LastNameTbl"},
                                                        {"MaxFirstNameCount", "FirstNameTbl"},
                                                        {"MaxHobbyCount", "HobbyTbl"},
                                                        {"MaxPersonalityCount", "PersonalityTbl"}};
  // Size and lookup are needed together. With a count of 3 and rows 1, 2 and 4 the size fits but
  // row 3 is missing; with rows 1 to 4 the lookups succeed but the size is wrong.
  for (const auto& [count, table] : counts) {
    SCOPED_TRACE(table);
    const int n = store.GetInt(count);
    EXPECT_EQ(static_cast<size_t>(n), store.GetTable(std::string(table) + "{}")->Size());
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(store.GetTable(std::string(table) + "{}")->FindRow(std::to_string(i)));
  }

  // Every unlock starts locked; a dialog message keeps its line break.
  for (const auto& row : *store.GetTable("CostumeTbl{}")) EXPECT_FALSE(row.GetBool("IsReleased")) << row.Key();
  for (const auto& row : *store.GetTable("DatabaseTbl{}")) EXPECT_FALSE(row.GetBool("IsReleased")) << row.Key();
  EXPECT_EQ(store.GetString("DialogTbl[InputName].Message"), "请确保你输入的名字\n在20个文字以内。");
  EXPECT_EQ(store.GetString("DialogTbl[InputName].NO"), "") << "InputName's No is not handled, so it has no caption";
  // Warnings are allowed; just a line at error level fails the test.
  for (const auto& line : log->Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace story
