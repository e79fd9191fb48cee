/*
 * Tests the parser that turns tab-separated text into rows of cells, and the diagnostics it
 * reports next to them. Most tests are tables of input and expected result, run through ParseTsv
 * and compared cell by cell or as one formatted message. Positions count lines and columns from 1,
 * with columns in characters rather than bytes, and column 0 means there is none to give. Cells
 * are also read a second way, straight from the stored text at a row's start, and both ways must
 * agree.
 */
#include "story/Tsv.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace story {
namespace {

TEST(TsvTest, CellsKnowTheLineAndCharacterColumnTheyStartAt) {
  const TsvTable t =
      ParseTsv("\xEF\xBB\xBF" "a\tbc\t名前\tz\r\n\"x\ny\"\tq\n\t\t\"\"\"\"w\n\"p\r\nq\"r\tz\n\"\"\t", "f.tsv");
  ASSERT_TRUE(t.errors.empty());
  struct Case {
    size_t row;
    int line;
    std::vector<std::string> cells;
    // In the first row "a" is at 1, its tab at 2, "bc" at 3 and 4, its tab at 5, so the
    // two-character name starts at 6 and "z" at 9. In the last row the quote pair takes 1 and 2
    // and the tab 3, so the cell after it starts at 4.
    std::vector<int> columns;
  };
  const Case cases[] = {
      {0, 1, {"a", "bc", "名前", "z"}, {1, 3, 6, 9}},  // the byte-order mark takes no column
      {1, 2, {"x\ny", "q"}, {1, 0}},                   // no column on the row's line after a break
      {2, 4, {"", "", "\"w"}, {1, 2, 3}},
      {3, 5, {"p\nqr", "z"}, {1, 0}},  // CRLF inside quotes reads as LF; text after the quote joins the cell
      {4, 7, {"", ""}, {1, 4}},         // a tab at the very end opens one more cell
  };
  // Stops the test on a mismatch, since the loop indexes the rows by the case's number.
  ASSERT_EQ(t.rows.size(), std::size(cases));
  for (const auto& c : cases) {
    const TsvRow& row = t.rows[c.row];
    EXPECT_EQ(row.line, c.line) << c.row;
    std::vector<std::string> cells;
    std::vector<int> columns;
    for (size_t k = 0; k < row.Size(); ++k) {
      cells.emplace_back(row.Cell(k));
      columns.push_back(row.Column(k));
    }
    EXPECT_EQ(cells, c.cells) << c.row;
    EXPECT_EQ(columns, c.columns) << c.row;
  }
  // The first row has four cells, so index 9 is past its end and reads as column 0 instead of
  // failing.
  EXPECT_EQ(t.rows[0].Column(9), 0);
}

// A story keeps no cell spans: it reads a row's cells from the text where the row starts, and
// must find what the parsed table holds, quoted and rewritten cells and columns included.
TEST(TsvTest, CellsReadFromTheTextAreTheParsedCells) {
  const char* const texts[] = {
      "a\tbc\t名前\tz\r\n\"x\ny\"\tq\n\t\t\"\"\"\"w\n\"p\r\nq\"r\tz\n\"\"\t",
      "\"a\"\"b\"\t\"c\"d\t\"plain\"\t\"\"\"\"\n\"e\r\nf\"\t\"g\"\"\"\n",  // rewritten cells side by side
      "x\t\"open\"\"ed\nmore",                                             // unterminated, rewritten
      "\t\"open\nmore\n",
      "\n\n\t\n",
  };
  for (const char* text : texts) {
    const TsvTable t = ParseTsv(text, "t.tsv");
    for (const TsvRow& row : t.rows) {
      // Goes two past the last cell, so both ways of reading must also agree on cells that aren't
      // there. The scan from the row's start must not run on into the next row's text.
      for (size_t k = 0; k < row.Size() + 2; ++k) {
        SCOPED_TRACE(::testing::Message() << text << " line " << row.line << " cell " << k);
        EXPECT_EQ(t.storage->CellIn(row.start, k), row.Cell(k));
        EXPECT_EQ(t.storage->ColumnIn(row.start, k), row.Column(k));
      }
      // Several at once, in any order; -1 reads as empty.
      const int indices[] = {static_cast<int>(row.Size()), 2, 0, -1, 1};
      // One output slot per index, in the order asked: slot 0 gets the cell just past the end and
      // slot 4 gets cell 1.
      std::string_view cells[std::size(indices)];
      t.storage->CellsIn(row.start, indices, cells);
      for (size_t k = 0; k < std::size(indices); ++k)
        EXPECT_EQ(cells[k], indices[k] < 0 ? std::string_view() : row.Cell(static_cast<size_t>(indices[k])))
            << text << " line " << row.line << " index " << indices[k];
    }
  }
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

TEST(TsvTest, ARowOfTooManyCellsKeepsTheFirstOnesAndSaysSo) {
  std::string text;
  // Each turn ends in a tab, so the row has ten cells over the limit plus an empty one after the
  // last tab: eleven are dropped.
  for (size_t i = 0; i < TsvStorage::kMaxCells + 10; ++i) text += "x\t";
  text += "\nnext\trow\n";
  const TsvTable t = ParseTsv(text, "t.tsv");
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(engine::FormatDiagnostic(t.errors[0]),
            "t.tsv:1: error: the row has more than 65535 cells; the cells after them are dropped");
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].Size(), TsvStorage::kMaxCells);
  EXPECT_EQ(t.rows[0].Cell(TsvStorage::kMaxCells - 1), "x");
  EXPECT_EQ(t.rows[1].line, 2);
  EXPECT_EQ(t.rows[1].Cell(1), "row");
}

TEST(TsvTest, TextThatIsNotUtf8SaysWhatItLooksLike) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer: the UTF-16 cases hold zero bytes, and their
    // explicit lengths (8 and 10) keep the text from ending at the first one.
    std::string text;
    const char* expected;  // empty: no problem
    size_t rows;
  };
  const Case cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFKey\t名前\n", "", 1},
      {"UTF-16 with a byte-order mark", std::string("\xFF\xFEK\0e\0y\0", 8),
       "t.tsv:1:1: error: the file is UTF-16 (a spreadsheet's Unicode text export), not UTF-8; save it as UTF-8", 0},
      {"UTF-16 without one", std::string("K\0e\0y\0\t\0A\0", 10),
       "t.tsv:1:1: error: the file is UTF-16 (a spreadsheet's Unicode text export), not UTF-8; save it as UTF-8", 0},
      {"GBK", "Key\tText\n1\t\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\n",
       "t.tsv:2:3: error: the file is not UTF-8 (it looks like GBK, Big5 or Shift_JIS, a legacy Chinese or Japanese "
       "encoding); save it as UTF-8",
       2},
      {"Latin-1", "Key\tText\n名\tCaf\xE9 au lait\n",
       "t.tsv:2:6: error: the file is not UTF-8 (it looks like Latin-1 or Windows-1252); save it as UTF-8", 2},
      {"a sequence cut short at the end", "Key\n\xE5",
       "t.tsv:2:1: error: the file is not UTF-8 (it looks like Latin-1 or Windows-1252); save it as UTF-8", 2},
      {"an encoded surrogate", "Key\n\xED\xA0\x80\n",
       "t.tsv:2:1: error: the file is not UTF-8 (it looks like Latin-1 or Windows-1252); save it as UTF-8", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TsvTable t = ParseTsv(c.text, "t.tsv");
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(t.errors.empty());
    } else {
      ASSERT_EQ(t.errors.size(), 1u);
      EXPECT_EQ(engine::FormatDiagnostic(t.errors[0]), c.expected);
    }
    EXPECT_EQ(t.rows.size(), c.rows) << "the rows still load, unless no row could read as written";
  }
}

}  // namespace
}  // namespace story
