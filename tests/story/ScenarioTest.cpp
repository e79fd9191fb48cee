#include "story/Scenario.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/DurableWrite.h"
#include "engine/Log.h"

namespace story {
namespace {

const std::string kData = std::string(SN_TEST_DATA) + "/story/scenario/";

class ScenarioTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::MemoryLogSink> log_ = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle handle_ = engine::Log::AddSink(log_);

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& line : log_->Lines()) {
      if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    }
    return out;
  }
};

TEST_F(ScenarioTest, ReadsRowsLabelsAndCommentsWithFileAndLine) {
  Scenario s;
  s.AddFile("one.tsv",
            "// notes before the header\n"
            "Command\tArg1\tText\n"
            "*Start\n"
            "\tHero\tHello\n"
            "\n"
            "# a comment\n"
            "// another\n"
            "\t\t\"two\n"
            "lines\"\n"
            "Jump\t*End\n"
            "*End\n"
            "End\n");
  ASSERT_EQ(s.Rows().size(), 4u);
  EXPECT_EQ(s.Rows()[0].Text(), "Hello");
  EXPECT_EQ(s.Rows()[0].ReadString("Arg1"), "Hero");
  EXPECT_EQ(s.Rows()[0].Where(), "one.tsv:4");
  EXPECT_EQ(s.Rows()[1].Text(), "two\nlines");
  EXPECT_EQ(s.Rows()[1].Line(), 8);
  EXPECT_EQ(s.Rows()[2].CommandName(), "Jump");
  EXPECT_EQ(s.Rows()[2].Line(), 10);
  EXPECT_EQ(s.Rows()[3].Line(), 12);
  EXPECT_EQ(s.FindLabel("Start"), 0u);
  EXPECT_EQ(s.FindLabel("*End"), 3u);
  EXPECT_FALSE(s.FindLabel("Nowhere"));
  EXPECT_EQ(s.LabelBefore(2)->name, "Start");
  EXPECT_EQ(s.LabelBefore(3)->name, "End");
  EXPECT_TRUE(Errors().empty());
}

// A row keeps where its first cell ends when it can: every first cell, whatever its form, reads
// as the parser read it, and so do the cells after it.
TEST_F(ScenarioTest, EveryFormOfFirstCellReadsAsWrittenAndSoDoTheCellsAfterIt) {
  const std::string longest(126, 'x'), tooLong(127, 'y');
  const struct {
    std::string row, command, arg1, text;
  } cases[] = {
      {"\tHero\tHello", "", "Hero", "Hello"},
      {"Param\tMoney += 1", "Param", "Money += 1", ""},
      {"  If  \tMoney > 1", "If", "Money > 1", ""},
      {"\"Wait\"\t2", "Wait", "2", ""},
      {"\"Sa\"\"y\"\tHero\tHi", "Sa\"y", "Hero", "Hi"},
      {longest + "\tA\tB", longest, "A", "B"},
      {tooLong + "\tA\tB", tooLong, "A", "B"},
      {"End", "End", "", ""},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.AddFile("cells.tsv", "Command\tArg1\tText\n" + c.row + "\n");
    ASSERT_EQ(s.Rows().size(), 1u) << c.row;
    const ScenarioRow& row = s.Rows()[0];
    EXPECT_EQ(row.CommandName(), c.command) << c.row;
    EXPECT_EQ(row.Cell("Arg1"), c.arg1) << c.row;
    EXPECT_EQ(row.Text(), c.text) << c.row;
    EXPECT_EQ(row.CellColumn("Text") > 0, !c.text.empty()) << c.row;
  }
}

// A row's line is kept in the row up to a limit only a text of millions of lines passes (here a
// cell that spans them); past it the line is counted again from the text, and still told right.
TEST_F(ScenarioTest, ARowPastMillionsOfLinesKeepsItsLine) {
  constexpr int kLines = 1 << 24;
  std::string text = "Command\tArg1\tText\n\t\t\"";
  text.append(kLines, '\n');
  text += "\"\nJump\tStart\n";
  Scenario s;
  s.AddFileText("far.tsv", std::move(text));
  ASSERT_EQ(s.Rows().size(), 2u);
  EXPECT_EQ(s.Rows()[0].Line(), 2);
  EXPECT_EQ(s.Rows()[1].Line(), kLines + 3);
  EXPECT_EQ(s.Rows()[1].Where(), fmt::format("far.tsv:{}", kLines + 3));
}

// Saves keep a row's identity to find it again: how a story keeps its rows must never change it.
// The numbers are FNV-1a over the command, Arg1..Arg6 without blanks around them and Text, each
// closed by a unit separator, worked out apart from this code.
// A story joined by a chapter is built again from the texts its files hold: a file refused as
// UTF-16 is refused again, not read as an empty file that has nothing wrong.
TEST_F(ScenarioTest, AFileBuiltAgainFromItsSourceIsRefusedAgain) {
  Scenario first;
  first.AddFileText("u.tsv", std::string("\xFF\xFEK\0e\0y\0", 8));
  first.AddFileText("ok.tsv", "Command\tText\n\thello\n");
  Scenario again;
  for (const auto& file : first.Files()) again.AddFileText(file->Name(), std::string(file->Storage().Source()));
  ASSERT_EQ(first.Diagnostics().size(), 1u);
  ASSERT_EQ(again.Diagnostics().size(), 1u);
  EXPECT_EQ(engine::FormatDiagnostic(again.Diagnostics()[0]), engine::FormatDiagnostic(first.Diagnostics()[0]));
  EXPECT_EQ(again.Rows().size(), first.Rows().size());
}

TEST_F(ScenarioTest, ARowsIdentityStaysTheNumberSavesHold) {
  Scenario s;
  s.AddFile("t.tsv", "Command\tArg1\tText\tArg2\nParam\t Money += 1 \t\t\n\tHero\t\"他说\"\"好\"\"\r\n然后\"\n");
  ASSERT_EQ(s.Rows().size(), 2u);
  EXPECT_EQ(RowIdentity(s.Rows()[0]), 0x8c0d7bfc29b436d7ULL);
  EXPECT_EQ(RowIdentity(s.Rows()[1]), 0x83b31a3fb0657eecULL);  // a rewritten quoted cell
}

TEST_F(ScenarioTest, FilesKeepTheirOrderAndTheirOwnColumnOrder) {
  Scenario s;
  ASSERT_TRUE(s.LoadFile(kData + "chapter1.tsv"));
  ASSERT_TRUE(s.LoadFile(kData + "chapter2.tsv"));
  ASSERT_EQ(s.Rows().size(), 8u);
  EXPECT_EQ(s.Rows()[0].Where(), "chapter1.tsv:3");
  EXPECT_EQ(s.Rows()[0].ReadString("Arg1"), "おとめ");
  EXPECT_EQ(s.Rows()[2].ReadBool("SavePoint", true), false);
  EXPECT_EQ(s.Rows()[3].Where(), "chapter1.tsv:8");
  // chapter2.tsv writes Text first and Command second, in other letter cases.
  EXPECT_EQ(s.Rows()[4].CommandName(), "If");
  EXPECT_EQ(s.Rows()[4].ReadString("Arg1"), "Money >= 100");
  EXPECT_EQ(s.Rows()[5].Text(), "有钱了");
  EXPECT_EQ(s.Rows()[5].Where(), "chapter2.tsv:4");
  EXPECT_EQ(s.FindLabel("Chapter2"), 4u);
  EXPECT_TRUE(Errors().empty());

  Scenario folder;
  EXPECT_GE(folder.LoadFolder(kData), 2u);
  EXPECT_FALSE(s.LoadFile(kData + "no_such_file.tsv"));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "cannot read scenario file"));
}

TEST_F(ScenarioTest, AFolderIsReadWithinItselfOnly) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / fmt::format("sn_scenario_{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  ASSERT_TRUE(engine::WriteFileDurably(dir / "outside.tsv", "Command\tArg1\tText\n*Outside\n\t\tsecret\n"));
  ASSERT_TRUE(engine::WriteFileDurably(dir / "folder" / "a.tsv", "Command\tArg1\tText\n*Inside\n\t\thello\n"));
  fs::create_symlink(dir / "outside.tsv", dir / "folder" / "b.tsv");
  ASSERT_EQ(::mkfifo((dir / "folder" / "c.tsv").c_str(), 0600), 0);  // never waited on
  Scenario s;
  EXPECT_EQ(s.LoadFolder(dir / "folder"), 1u);
  EXPECT_TRUE(s.FindLabel("Inside"));
  EXPECT_FALSE(s.FindLabel("Outside"));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "refused path outside the content folder: b.tsv"));
  fs::remove_all(dir);
}

enum class Read { Int, Float, Bool, Label, String };

struct CellCase {
  Read read;
  const char* cell;
  const char* expected;  // the value read, as text
  const char* error;     // the line logged, or "" for none
};

// Defaults: int 99, decimal 9.5, text "Random"; for a boolean the opposite of what a valid
// cell says (so that an ignored cell shows) and, for an invalid cell, the expected value.
std::string ReadCell(const ScenarioRow& row, const CellCase& c) {
  const std::string expected = c.expected;
  const bool invalid = *c.error != 0;
  switch (c.read) {
    case Read::Int: return std::to_string(row.ReadInt("Arg2", 99));
    case Read::Float: return fmt::format("{}", row.ReadFloat("Arg2", 9.5f));
    case Read::Bool:
      return row.ReadBool("Arg2", invalid ? expected == "true" : expected != "true") ? "true" : "false";
    case Read::Label: return row.ReadLabel("Arg2");
    case Read::String: return row.ReadString("Arg2", "Random");
  }
  return {};
}

TEST_F(ScenarioTest, ReadsTypedCellsWithDefaults) {
  const CellCase cases[] = {
      {Read::Int, "12", "12", ""},
      {Read::Int, " 7 ", "7", ""},
      {Read::Int, "+3", "3", ""},
      {Read::Int, "-4", "-4", ""},
      {Read::Int, "", "99", ""},
      {Read::Int, "x", "99", "[Scenario]t.tsv:2: bad integer 'x' in Arg2"},
      {Read::Int, "1.5", "99", "[Scenario]t.tsv:2: bad integer '1.5' in Arg2"},
      {Read::Int, "99999999999", "99", "[Scenario]t.tsv:2: bad integer '99999999999' in Arg2"},
      {Read::Float, "1.5", "1.5", ""},
      {Read::Float, "2", "2", ""},
      {Read::Float, "-0.25", "-0.25", ""},
      {Read::Float, "", "9.5", ""},
      {Read::Float, "abc", "9.5", "[Scenario]t.tsv:2: bad decimal 'abc' in Arg2"},
      {Read::Float, "inf", "9.5", "[Scenario]t.tsv:2: bad decimal 'inf' in Arg2"},
      {Read::Float, "1e3", "9.5", "[Scenario]t.tsv:2: bad decimal '1e3' in Arg2"},
      {Read::Bool, "true", "true", ""},
      {Read::Bool, "TRUE", "true", ""},
      {Read::Bool, "True", "true", ""},
      {Read::Bool, "1", "true", ""},
      {Read::Bool, "false", "false", ""},
      {Read::Bool, "FALSE", "false", ""},
      {Read::Bool, "0", "false", ""},
      {Read::Bool, "yes", "true", "[Scenario]t.tsv:2: bad boolean 'yes' in Arg2"},
      {Read::Label, "*Start", "Start", ""},
      {Read::Label, " *Start ", "Start", ""},
      {Read::Label, "", "", ""},
      {Read::Label, "Start", "", "[Scenario]t.tsv:2: bad label 'Start' in Arg2 (write labels as *Name)"},
      {Read::Label, "*Two words", "",
       "[Scenario]t.tsv:2: bad label '*Two words' in Arg2 (write labels as *Name)"},
      {Read::Label, "*", "", "[Scenario]t.tsv:2: bad label '*' in Arg2 (write labels as *Name)"},
      {Read::String, "", "Random", ""},
      {Read::String, "  ", "Random", ""},
      {Read::String, "Tips01", "Tips01", ""},
  };
  for (const auto& c : cases) {
    log_->Clear();
    Scenario s;
    s.AddFile("t.tsv", std::string("Command\tArg1\tArg2\nX\t\t") + c.cell + "\n");
    ASSERT_EQ(s.Rows().size(), 1u);
    EXPECT_EQ(ReadCell(s.Rows()[0], c), c.expected) << "'" << c.cell << "'";
    const auto errors = Errors();
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(errors.empty()) << "'" << c.cell << "': " << (errors.empty() ? "" : errors[0]);
    } else {
      ASSERT_EQ(errors.size(), 1u) << "'" << c.cell << "'";
      EXPECT_EQ(errors[0], c.error);
    }
  }
  // An empty boolean cell gives either default.
  Scenario s;
  s.AddFile("t.tsv", "Command\tArg1\nX\t5\n");
  EXPECT_TRUE(s.Rows()[0].ReadBool("Arg2", true));
  EXPECT_FALSE(s.Rows()[0].ReadBool("Arg2", false));
  // A column the file does not have reads as empty.
  EXPECT_EQ(s.Rows()[0].ReadInt("Arg6", 42), 42);
  EXPECT_EQ(s.Rows()[0].Cell("Voice"), "");
}

TEST_F(ScenarioTest, ReportsMalformedFilesAndGoesOn) {
  Scenario s;
  s.AddFile("dup.tsv",
            "Command\tArg1\tArg1\n"
            "*Start\n"
            "\tA\n"
            "*Start\n"
            "\tB\n"
            "*bad label\n"
            "\tC\n");
  s.AddFile("noheader.tsv", "Jump\t*Start\n\t\t\t\t\t\t\tText here\n");
  s.AddFile("quote.tsv", "Command\tText\n\tfine\n\t\"never closed\n");
  s.AddFile("wide.tsv", "Command\tArg1\nJump\t*Start\t\tstray\nJump\t*Start\t\"名\t前\"\t二\nJump\t\"a\nb\"\tx\n");
  const std::vector<std::string> expected = {
      "[Scenario]dup.tsv:1: column 'Arg1' appears twice; the first one is read",
      "[Scenario]dup.tsv:4: duplicate label '*Start' (first at dup.tsv:2); this one is ignored",
      "[Scenario]dup.tsv:6: bad label '*bad label' (write labels as *Name, without blanks)",
      "[Scenario]noheader.tsv:1: the first row names no Command column; reading columns as "
      "Command, Arg1..Arg6, Text",
      "[Scenario]quote.tsv:3: unterminated quoted cell",
  };
  EXPECT_EQ(Errors(), expected);
  // The same problems as values, with the column of the cell at fault where there is one.
  const std::vector<std::string> diagnostics = {
      "dup.tsv:1:14: error: column 'Arg1' appears twice; the first one is read",
      "dup.tsv:4:1: error: duplicate label '*Start' (first at dup.tsv:2); this one is ignored",
      "dup.tsv:6:1: error: bad label '*bad label' (write labels as *Name, without blanks)",
      "noheader.tsv:1: error: the first row names no Command column; reading columns as "
      "Command, Arg1..Arg6, Text",
      "quote.tsv:3:2: error: unterminated quoted cell",
      "wide.tsv:2:14: warning: cell 'stray' has no header column and is ignored",
      "wide.tsv:3:13: warning: cell '名\t前' has no header column and is ignored",
      "wide.tsv:3:19: warning: cell '二' has no header column and is ignored",
      "wide.tsv:4: warning: cell 'x' has no header column and is ignored",  // after a line break in a cell
  };
  std::vector<std::string> formatted;
  for (const auto& d : s.Diagnostics()) formatted.push_back(engine::FormatDiagnostic(d));
  EXPECT_EQ(formatted, diagnostics);
  // Nothing else is lost: every data row is kept, the first *Start wins.
  ASSERT_EQ(s.Rows().size(), 10u);
  EXPECT_EQ(s.FindLabel("Start"), 0u);
  EXPECT_EQ(s.Rows()[3].CommandName(), "Jump");
  EXPECT_EQ(s.Rows()[3].ReadLabel("Arg1"), "Start");
  EXPECT_EQ(s.Rows()[4].Text(), "Text here");
  EXPECT_EQ(s.Rows()[5].Text(), "fine");
  EXPECT_EQ(s.Rows()[6].Text(), "never closed\n");
}

}  // namespace
}  // namespace story
