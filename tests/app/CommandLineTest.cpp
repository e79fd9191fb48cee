#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/PrefsTool.h"
#include "engine/FilePreferences.h"

namespace {

namespace fs = std::filesystem;

int Starnotes(std::vector<std::string> words) {
  std::vector<const char*> argv{"starnotes"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return app::RunCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Values that begin with "-" reach the save store as they stand, with or without "--".
TEST(CommandLineTest, PrefsSetTakesValuesThatBeginWithADash) {
  std::string pattern = (fs::temp_directory_path() / "sn-cli-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  struct Case {
    std::vector<std::string> words;
    const char* type;
    const char* key;
    const char* printed;
  };
  const Case cases[] = {
      {{"set", "string", "A", "-x"}, "string", "A", "-x"},
      {{"set", "string", "B", "--", "-x"}, "string", "B", "-x"},
      {{"--", "set", "string", "C", "-y"}, "string", "C", "-y"},
      {{"set", "float", "F", "-Infinity"}, "float", "F", "-Infinity"},
      {{"set", "float", "G", "--", "-Infinity"}, "float", "G", "-Infinity"},
      {{"set", "string", "D", "--", "--"}, "string", "D", "--"},  // only the first one ends the options
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::string> words{"prefs", "--data", dir.string()};
    words.insert(words.end(), c.words.begin(), c.words.end());
    ASSERT_EQ(Starnotes(words), 0);
    engine::FilePreferences prefs(dir / "preferences.json");
    std::ostringstream out, err;
    EXPECT_EQ(app::RunPrefsTool({"get", c.type, c.key}, dir, prefs, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), std::string(c.printed) + "\n");
  }
  EXPECT_EQ(Starnotes({"prefs", "--data", dir.string(), "set", "int", "N", "-x"}), 2) << "still checked as a value";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

namespace {

// What a command-line user expects when the command is missing, unknown or a version is asked.
TEST(CommandLineTest, AMissingOrUnknownCommandAndTheVersionSayWhatTheyShould) {
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    const char* out;  // a part of what is printed, or empty for nothing
    const char* err;
  };
  const Case cases[] = {
      {{}, 2, "", "Usage: starnotes [OPTIONS] SUBCOMMAND"},
      {{"frob"}, 2, "", "starnotes: unknown command 'frob'; the commands are play, run, check and prefs"},
      {{"--version"}, 0, "starnotes 1.0.0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(nothing)" : c.words[0]);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = Starnotes(c.words);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.exitCode);
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    if (std::string(c.out).empty()) {
      EXPECT_EQ(out, "");
    }
    if (std::string(c.err).empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
