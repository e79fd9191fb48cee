#include "story/Tsv.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace story {
namespace {

TEST(TsvTest, CellsKnowTheLineAndCharacterColumnTheyStartAt) {
  const TsvTable t = ParseTsv("\xEF\xBB\xBF" "a\tbc\t名前\tz\r\n\"x\ny\"\tq\n\t\t\"\"\"\"w\n", "f.tsv");
  ASSERT_TRUE(t.errors.empty());
  struct Case {
    size_t row;
    int line;
    std::vector<std::string> cells;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {0, 1, {"a", "bc", "名前", "z"}, {1, 3, 6, 9}},  // the byte-order mark takes no column
      {1, 2, {"x\ny", "q"}, {1, 0}},                   // no column on the row's line after a break
      {2, 4, {"", "", "\"w"}, {1, 2, 3}},
  };
  ASSERT_EQ(t.rows.size(), std::size(cases));
  for (const auto& c : cases) {
    const TsvRow& row = t.rows[c.row];
    EXPECT_EQ(row.line, c.line) << c.row;
    EXPECT_EQ(row.cells, c.cells) << c.row;
    EXPECT_EQ(row.columns, c.columns) << c.row;
  }
  EXPECT_EQ(t.rows[0].Column(9), 0);
}

TEST(TsvTest, AnUnterminatedQuoteIsADiagnosticAtItsCell) {
  struct Case {
    const char* text;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"a\tb\n\t\"open\nmore\n", "scenario/x.tsv", "scenario/x.tsv:2:2: error: unterminated quoted cell"},
      {"\"", "t.tsv", "t.tsv:1:1: error: unterminated quoted cell"},
      {"一\t二\t\"三", "", "<input>:1:5: error: unterminated quoted cell"},
  };
  for (const auto& c : cases) {
    const TsvTable t = ParseTsv(c.text, c.file);
    ASSERT_EQ(t.errors.size(), 1u) << c.text;
    EXPECT_EQ(engine::FormatDiagnostic(t.errors[0]), c.expected);
    EXPECT_FALSE(t.rows.empty()) << "the text up to the quote is kept";
  }
}

}  // namespace
}  // namespace story
