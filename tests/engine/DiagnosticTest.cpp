/*
 * Checks how a message about a place in a file is worded, how a byte offset becomes a line and
 * column, and how log lines carry a tag. A Diagnostic has two texts, a full one from
 * FormatDiagnostic and a shorter one from LogText, and Log::Report puts the shorter one behind the
 * tag. The log test reads its lines back through a MemoryLogSink.
 */
#include "engine/Diagnostic.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace engine {
namespace {

TEST(DiagnosticTest, FormatsWhatIsKnownOfThePlace) {
  struct Case {
    Diagnostic diagnostic;
    const char* check;  // FormatDiagnostic
    const char* log;    // LogText
  };
  const Case cases[] = {
      {Diagnostic::Error("scenario/a.tsv", 12, "unknown label '*X'", 7), "scenario/a.tsv:12:7: error: unknown label '*X'",
       "scenario/a.tsv:12: unknown label '*X'"},
      {Diagnostic::Warning("p.tsv", 3, "cell 'x' is ignored"), "p.tsv:3: warning: cell 'x' is ignored",
       "p.tsv:3: cell 'x' is ignored"},
      {Diagnostic::Error("save_1.json", 0, "it does not hold a save"), "save_1.json: error: it does not hold a save",
       "save_1.json: it does not hold a save"},
      {Diagnostic::Error("", 0, "no file"), "<input>: error: no file", "no file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDiagnostic(c.diagnostic), c.check);
    EXPECT_EQ(c.diagnostic.LogText(), c.log);
  }
  // Two errors and one warning: warnings are not counted, and a warning alone does not make
  // HasErrors true.
  EXPECT_EQ(CountErrors({cases[0].diagnostic, cases[1].diagnostic, cases[2].diagnostic}), 2u);
  EXPECT_FALSE(HasErrors({cases[1].diagnostic}));
}

TEST(DiagnosticTest, PositionsCountLinesAndCharacters) {
  const std::string text = "ab\n名前: x\r\nz";
  struct Case {
    size_t offset;
    int line;
    int column;
  };
  for (const Case c :
       {Case{0, 1, 1}, Case{2, 1, 3}, Case{3, 2, 1}, Case{9, 2, 3}, Case{12, 2, 6}, Case{14, 3, 1}, Case{99, 3, 2}}) {
    const TextPosition p = PositionOf(text, c.offset);
    EXPECT_EQ(p.line, c.line) << c.offset;
    EXPECT_EQ(p.column, c.column) << c.offset;
  }
}

TEST(LogTest, TaggedLinesReadAsBeforeAndCarryTheirTag) {
  auto sink = std::make_shared<MemoryLogSink>();
  const LogSinkHandle handle = Log::AddSink(sink);
  constexpr Logger kSave{"Save"};
  kSave.Error("cannot read save_1.json");
  Log::Warning("Scenario", "a.tsv:3: odd");
  Log::Info("plain line");
  // Column 9 does not reach the log. The severity of the diagnostic becomes the level of the line.
  Log::Report("ParameterSheet", Diagnostic::Warning("p.tsv", 4, "stray cell", 9));
  Log::Error("", "no tag at all");
  struct Expected {
    LogLevel level;
    const char* text;
    const char* tag;
    const char* message;
  };
  // A tag is put in square brackets in front of the text, while tag and message stay available
  // separately. With an empty tag there are no brackets, so text and message are the same.
  const Expected expected[] = {
      {LogLevel::Error, "[Save]cannot read save_1.json", "Save", "cannot read save_1.json"},
      {LogLevel::Warning, "[Scenario]a.tsv:3: odd", "Scenario", "a.tsv:3: odd"},
      {LogLevel::Info, "plain line", "", "plain line"},
      {LogLevel::Warning, "[ParameterSheet]p.tsv:4: stray cell", "ParameterSheet", "p.tsv:4: stray cell"},
      {LogLevel::Error, "no tag at all", "", "no tag at all"},
  };
  ASSERT_EQ(sink->Lines().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const LogLine& line = sink->Lines()[i];
    EXPECT_EQ(line.level, expected[i].level) << i;
    EXPECT_EQ(line.text, expected[i].text) << i;
    EXPECT_EQ(line.tag, expected[i].tag) << i;
    EXPECT_EQ(line.Message(), expected[i].message) << i;
  }
}

}  // namespace
}  // namespace engine
