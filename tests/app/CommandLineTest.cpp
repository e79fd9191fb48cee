/*
 * Runs the command line inside the test process and checks its exit codes, its printed text and
 * the files it leaves behind. Starnotes() puts the program name in front of the words and calls
 * app::RunCommandLine; StarnotesSays() does the same with both output streams captured. Tests that
 * need files make a temporary folder of their own and remove it at the end, so they share no
 * state. A stored preference is read back through a newly built store, not taken from the
 * command's own output.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/PrefsTool.h"
#include "engine/FilePreferences.h"

namespace {

namespace fs = std::filesystem;

// The pointers in argv borrow the text of `words`, which is held by value and so lives until the
// command returns.
int Starnotes(std::vector<std::string> words) {
  std::vector<const char*> argv{"starnotes"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return app::RunCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Values that begin with "-" reach the save store as they stand, with or without "--".
TEST(CommandLineTest, PrefsSetTakesValuesThatBeginWithADash) {
  std::string pattern = (fs::temp_directory_path() / "sn-cli-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so `pattern` has to be a writable string
  // and `dir` can be made from it only afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  struct Case {
    std::vector<std::string> words;
    const char* type;
    const char* key;
    const char* printed;
  };
  // The rows share one data folder, so each uses its own key; otherwise a value left by an earlier
  // row could make a later one pass.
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
    // --data comes before the words of the row, because a row may hold "--", after which it would
    // no longer be read as an option.
    std::vector<std::string> words{"prefs", "--data", dir.string()};
    words.insert(words.end(), c.words.begin(), c.words.end());
    ASSERT_EQ(Starnotes(words), 0);
    // Built after the command has run, so the value read below must have come through
    // preferences.json.
    engine::FilePreferences prefs(dir / "preferences.json");
    std::ostringstream out, err;
    EXPECT_EQ(app::RunPrefsTool({"get", c.type, c.key}, dir, prefs, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), std::string(c.printed) + "\n");
  }
  // "-x" gets past the option parsing here too, but it is no integer, so the command ends with 2.
  EXPECT_EQ(Starnotes({"prefs", "--data", dir.string(), "set", "int", "N", "-x"}), 2) << "still checked as a value";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

struct Said {
  int code;
  std::string err;
};

// Standard output is captured only to keep it out of the test log. Both captures must be ended
// before the next call, since a stream can have one capture at a time.
Said StarnotesSays(std::vector<std::string> words) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const int code = Starnotes(std::move(words));
  ::testing::internal::GetCapturedStdout();
  return {code, ::testing::internal::GetCapturedStderr()};
}

// One line and exit 2 before the game starts; a file given as --data is never removed.
TEST(CommandLineTest, UnusableFoldersStopTheGameBeforeItStarts) {
  std::string pattern = (fs::temp_directory_path() / "sn-cli-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path file = dir / "a-file";
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // command runs.
  std::ofstream(file) << "keep me";
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "locked");
  // Without the write permission the folder can still be entered and listed, so the command has to
  // find out that it cannot write there.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string script = (dir / "s.session").string();
  std::ofstream(script) << "wait 0.1\n";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"run", script, "--data", file.string(), "--fresh"}, "starnotes: --data " + file.string() + " is a file, not a folder\n"},
      {{"run", script, "--data", (dir / "d").string(), "--content", (dir / "empty").string()},
       "starnotes: --content " + (dir / "empty").string() + " holds no game content (params/Params.tsv and scenario/)\n"},
      {{"run", script, "--data", (dir / "d").string(), "--content", file.string()},
       "starnotes: --content " + file.string() + " is not a folder\n"},
  };
  for (const auto& c : cases) {
    Said said = StarnotesSays(c.words);
    EXPECT_EQ(said.code, 2) << c.message;
    // The whole error text is compared, so a second line would fail the test as well.
    EXPECT_EQ(said.err, c.message);
  }
  if (::geteuid() != 0) {  // root writes anywhere
    Said locked = StarnotesSays({"run", script, "--data", (dir / "locked").string()});
    EXPECT_EQ(locked.code, 2);
    EXPECT_NE(locked.err.find("cannot write in the data folder"), std::string::npos) << locked.err;
  }
  // The first case named this file as --data together with --fresh; its text must have survived
  // that.
  std::ifstream in(file);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
  // Deleting entries inside a folder needs write permission on it, so that is given back before
  // the cleanup.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(CommandLineTest, PrefsReportsADamagedPreferencesFile) {
  std::string pattern = (fs::temp_directory_path() / "sn-cli-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "preferences.json") << "{ not json";
  // The test looks only for the complaint on the error stream; the exit code is left unchecked.
  Said said = StarnotesSays({"prefs", "--data", dir.string(), "check"});
  EXPECT_NE(said.err.find("[Preferences]damaged file"), std::string::npos) << said.err;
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
    // The first case has no words, and words[0] on an empty vector would be undefined.
    SCOPED_TRACE(c.words.empty() ? "(nothing)" : c.words[0]);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = Starnotes(c.words);
    // Both captures end before the checks, so that failure messages are not swallowed by them.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.exitCode);
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    // find("") matches at 0 in every text, so an empty expectation would pass above whatever was
    // printed; the comparison here makes it mean silence.
    if (std::string(c.out).empty()) {
      EXPECT_EQ(out, "");
    }
    if (std::string(c.err).empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
