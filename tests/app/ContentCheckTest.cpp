#include "app/ContentCheck.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ContentCheckTest, ListsEveryProblemOnceWithItsPlaceAndCountsThem) {
  struct Case {
    const char* what;
    fs::path content;
    int exitCode;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"the game's own content", SN_DEFAULT_CONTENT, 0, "0 errors, 0 warnings\n", ""},
      {"a sheet, a table and a scenario with mistakes", fs::path(SN_TEST_DATA) / "app" / "check", 1,
       "params/Params.tsv:3:11: error: bad boolean 'yes' (true or false) in Default\n"
       "params/tables/ItemTbl.tsv:2:5: error: bad integer '12z' in Price\n"
       "params/tables/ItemTbl.tsv:3:7: warning: cell 'extra' has no header column and is ignored\n"
       "scenario/10_bad.tsv:4:1: error: unknown command 'ShowAnimaton'; row skipped (did you mean ShowAnimation?)\n"
       "scenario/10_bad.tsv:5:11: error: bad condition 'Money >' in Arg1: column 8: expected a value\n"
       "scenario/10_bad.tsv:7: error: unknown label '*Nowhere'\n"
       "scenario/10_bad.tsv:8:4: error: unterminated quoted cell\n"
       "6 errors, 1 warning\n",
       ""},
      {"a folder that is not there", fs::path(SN_TEST_DATA) / "app" / "no-such-folder", 2, "",
       "starnotes check: cannot read the content folder '" SN_TEST_DATA "/app/no-such-folder'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out, err;
    EXPECT_EQ(app::RunContentCheck(c.content, out, err), c.exitCode);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
