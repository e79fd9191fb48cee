/*
 * Runs the content check over three folders and compares the exit code and both streams in full.
 * Problems found in the content go to the output stream and end with a count; a folder that cannot
 * be read is told on the error stream alone. The exit code is 0 for no problems, 1 for the folder
 * with mistakes and 2 for the missing one.
 */
#include "app/ContentCheck.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The order of the report is part of what is tested: the parameter sheet, then the tables, then
// the scenario files, each by rising row. A place is file:row:column, or file:row where the
// problem belongs to no single cell, such as a missing picture.
TEST(ContentCheckTest, ListsEveryProblemOnceWithItsPlaceAndCountsThem) {
  struct Case {
    const char* what;
    fs::path content;
    int exitCode;
    const char* out;
    const char* err;
  };
  // The last line of the long report must agree with the lines above it, 15 errors and 7 warnings,
  // so a mistake added to the test data changes both a line and the count. SN_TEST_DATA has to be
  // a string literal, as it is joined to its neighbours in the last case, and must not end in a
  // slash, or that message would hold two where the path has one.
  const Case cases[] = {
      {"the game's own content", SN_DEFAULT_CONTENT, 0, "0 errors, 0 warnings\n", ""},
      {"a sheet, tables and scenario files with mistakes", fs::path(SN_TEST_DATA) / "app" / "check", 1,
       "params/Params.tsv:3:11: error: bad boolean 'yes' (true or false) in Default\n"
       "params/tables/CostumeTbl.tsv:3: error: no picture for the row 'Dress01' at "
       "Otome_2/Texture/CharaAvater/Cloth/clothes0101 (.png or .jpg in the content folder)\n"
       "params/tables/DatabaseTbl.tsv:4: error: no picture for the row 'Secret' at "
       "Otome_2/Texture/../../params/Params.tsv (.png or .jpg in the content folder)\n"
       "params/tables/ItemTbl.tsv:2:5: error: bad integer '12z' in Price\n"
       "params/tables/ItemTbl.tsv:3:7: warning: cell 'extra' has no header column and is ignored\n"
       "scenario/10_bad.tsv:4:1: error: unknown command 'ShowAnimaton'; row skipped (did you mean ShowAnimation?)\n"
       "scenario/10_bad.tsv:5:11: error: bad condition 'Money >' in Arg1: column 8: expected a value\n"
       "scenario/10_bad.tsv:7: error: unknown label '*Nowhere'\n"
       "scenario/10_bad.tsv:8:4: error: unterminated quoted cell\n"
       // Types from the sheet; names as the rows resolve them when they run.
       "scenario/20_refs.tsv:3:10: warning: condition 'Money == \"many\"': type mismatch: int == string; it will count "
       "as false\n"
       "scenario/20_refs.tsv:5:7: warning: Param 'Money = \"rich\"': cannot store string in 'Money', an int parameter; "
       "nothing will be written\n"
       "scenario/20_refs.tsv:6:14: warning: condition 'Money + 1' gives int, not a boolean; it will count as false\n"
       "scenario/20_refs.tsv:7:15: error: no animation 'AnimHart' (nothing is registered at Prefabs/AnimHart; "
       "did you mean AnimHeart?)\n"
       "scenario/20_refs.tsv:8:17: error: no background animation 'BgNone' (nothing is registered at Prefabs/BgNone)\n"
       "scenario/20_refs.tsv:9:12: warning: \"DialogTbl\" captions the Yes button of the 'StaminaMax' dialog, which "
       "only closes it\n"
       "scenario/20_refs.tsv:10:12: error: \"DialogTbl\" gives the 'CoinEmpty' dialog no caption for a button that "
       "answers it\n"
       "scenario/20_refs.tsv:11:12: error: \"DialogTbl\" has no row 'RewardSelection' for the texts of this dialog\n"
       "scenario/20_refs.tsv:12:13: warning: no tip 'Tips404' in \"TipsTbl\"; the tip box would stay as it was\n"
       "scenario/20_refs.tsv:13:13: warning: no picture for the tip 'Tips001' at Otome_2/Texture/Tips/Tips001 (.png or "
       ".jpg)\n"
       "scenario/20_refs.tsv:15:11: error: 'Money' is a parameter of type int; the date-time text kept here needs "
       "one of type string\n"
       "scenario/20_refs.tsv:17:15: error: the selection frame's animator has no trigger 'Opne' (did you mean "
       "Open?)\n"
       "scenario/20_refs.tsv:19:15: error: no button template 'Prefabs/ByteSelectionItm1' (nothing is registered at "
       "Prefabs/ByteSelectionItm1; did you mean Prefabs/ByteSelectionItem1?)\n"
       "15 errors, 7 warnings\n",
       ""},
      {"a folder that is not there", fs::path(SN_TEST_DATA) / "app" / "no-such-folder", 2, "",
       "starnotes check: cannot read the content folder '" SN_TEST_DATA "/app/no-such-folder'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New streams for each case, so the text of one folder cannot run into the comparison of the
    // next.
    std::ostringstream out, err;
    EXPECT_EQ(app::RunContentCheck(c.content, out, err), c.exitCode);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
