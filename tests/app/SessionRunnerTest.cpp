// The session runner's contract: exit codes, messages and the transcript.
#include "app/SessionRunner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/TestWorld.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Play(const std::string& script) {
  testing_support::TestWorld scratch;  // a fresh temporary data directory
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "session";
  options.time = app::TimeSource::Virtual;
  std::ostringstream out, err;
  const int code = app::RunSessionText(script, "test.session", options, out, err);
  return {code, out.str(), err.str()};
}

TEST(SessionRunner, ExitCodesTellPassFailedExpectationAndScriptError) {
  struct Case {
    const char* script;
    int code;
    const char* message;
  } cases[] = {
      {"clock 2026-12-23 10:00:00\nwait 0.5\n", 0, "session passed"},
      {"wait 0.5\nexpect param Money 12345\n", 1, "expect failed at line 2: Money is 0, not 12345"},
      {"# comment\n\nexpect page \"x\"\n", 1, "expect failed at line 3: no text page is shown"},
      {"frobnicate\n", 2, "test.session:1: script error: unknown command 'frobnicate'"},
      {"wait 1\nexpect log \"unterminated\n", 2, "test.session:2: script error: unterminated quoted text"},
      {"clock 2026-13-01 00:00:00\n", 2, "bad date-time"},
      {"tap Nobody._btnYes\n", 1, "no live Nobody"},
      // Numbers that do not fit what they count are script errors, never conversions.
      {"wait 0.1\nframes 1e10\n", 2, "test.session:2: script error: bad whole number '1e10'"},
      {"frames 100000001\n", 2, "test.session:1: script error: '100000001' is outside 0 to 100000000"},
      {"choose 1e30\n", 2, "test.session:1: script error: bad whole number '1e30'"},
      {"choose 0\n", 2, "test.session:1: script error: '0' is outside 1"},
      {"show-dialog nan\n", 2, "test.session:1: script error: bad whole number 'nan'"},
      {"show-dialog 19\n", 2, "test.session:1: script error: '19' is outside 0 to 18"},
      {"wait nan\n", 2, "test.session:1: script error: bad number 'nan'"},
      {"wait inf\n", 2, "test.session:1: script error: bad number 'inf'"},
      {"wait 1e300\n", 2, "test.session:1: script error: wait 1e300 is longer than"},
      {"tap Dialog#1e30._btnYes\n", 2, "test.session:1: script error: bad whole number '1e30'"},
      {"expect notification 99999999999\n", 2, "script error: '99999999999' is outside"},
      // The clock stops at the last date-time it can show instead of stopping the game.
      {"clock 9999-12-31 23:59:59\nwait 2\n", 0, "session passed"},
  };
  for (const auto& c : cases) {
    Outcome r = Play(c.script);
    EXPECT_EQ(r.code, c.code) << c.script;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.script << "\n" << r.out << r.err;
  }
}

TEST(SessionRunner, AScriptPathThatIsAFolderIsAnError) {
  testing_support::TestWorld scratch;
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "session";
  std::ostringstream out, err;
  EXPECT_EQ(app::RunSessionScript(scratch.DataDir(), options, out, err), 2);
  EXPECT_NE(err.str().find("is a folder"), std::string::npos) << err.str();
  EXPECT_EQ(out.str().find("session passed"), std::string::npos);
}

TEST(SessionRunner, ScriptErrorStopsBeforeAnythingRuns) {
  Outcome r = Play("wait 1\nset Money \"unterminated\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out.find("[ParameterSheet]"), std::string::npos) << "the game never started";
}

TEST(SessionRunner, TranscriptShowsPagesChoicesAndTheirAnswers) {
  Outcome r = Play(
      "wait 0.2\nstart Demo\nwait 2\nadvance\nwait 2\nadvance\nwait 2\nadvance\nwait 0.5\nchoose 1\nwait 2\n"
      "expect param Sorena_Love 10\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* line : {"page 七月的午后，一场骤雨毫无预兆地落了下来。", "choices: 1) 谢谢你，那就打扰了。 2) 不用了，我等雨停就好。",
                           "choose 1: 谢谢你，那就打扰了。", "page [索雷纳] 走吧，别让雨淋湿了你。", "animation shown: AnimationBg/BgRain"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(SessionRunner, ChoosingWithoutChoicesOrOutOfRangeFails) {
  EXPECT_EQ(Play("wait 0.5\nchoose 1\n").code, 1);
  Outcome r = Play("wait 0.2\nstart Demo\nwait 2\nadvance\nwait 2\nadvance\nwait 2\nadvance\nwait 0.5\nchoose 3\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("there is no choice 3 of 2"), std::string::npos) << r.out;
}

}  // namespace
