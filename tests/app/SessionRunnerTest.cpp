// The session runner's contract: exit codes, messages and the transcript.
#include "app/SessionRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Texture.h"
#include "support/TestWorld.h"

namespace {

// Plays short session scripts through the runner and checks what a caller sees: the exit code, the
// transcript on the output stream and the messages on the error stream. Play runs one script on
// virtual time in its own data folder and returns the three as an Outcome, so nothing saved by one
// run reaches the next. Code 0 means passed, 1 an expectation or command that failed while
// playing, and 2 a script that could not be accepted. The last two tests use a SessionPlayer
// directly, one command at a time, because they look at the picture file or the camera while the
// session is alive.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The game's content on virtual time, its data in the scratch folder.
app::HostOptions SessionOptionsIn(const testing_support::TestWorld& scratch) {
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "session";
  options.time = app::TimeSource::Virtual;
  return options;
}

// Without a second argument the session is lenient, prints its log and has no stamps. The streams
// are copied into the result, so it stays valid after the scratch folder's object is gone.
Outcome Play(const std::string& script, app::SessionOptions session = {}) {
  testing_support::TestWorld scratch;  // a fresh temporary data directory
  const app::HostOptions options = SessionOptionsIn(scratch);
  std::ostringstream out, err;
  const int code = app::RunSessionText(script, "test.session", options, out, err, session);
  return {code, out.str(), err.str()};
}

TEST(SessionRunner, ExitCodesTellPassFailedExpectationAndScriptError) {
  struct Case {
    const char* script;
    int code;
    const char* message;
  } cases[] = {
      {"clock 2026-12-23 10:00:00\nwait 0.5\n", 0, "session passed"},
      {"wait 0.5\nexpect param Money 12345\n", 1, "test.session:2: expect failed: Money is 0, not 12345"},
      {"# comment\n\nexpect page \"x\"\n", 1, "test.session:3: expect failed: no text page is shown"},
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
    // A pass is reported on one stream and a failure on the other, so both are searched.
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.script << "\n" << r.out << r.err;
  }
}

TEST(SessionRunner, AScriptPathThatIsAFolderIsAnError) {
  testing_support::TestWorld scratch;
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "session";
  std::ostringstream out, err;
  // An unusable script path shares code 2 with script errors, and must not be taken for an empty
  // script that passes.
  EXPECT_EQ(app::RunSessionScript(scratch.DataDir(), options, out, err), 2);
  EXPECT_NE(err.str().find("is a folder"), std::string::npos) << err.str();
  EXPECT_EQ(out.str().find("session passed"), std::string::npos);
}

TEST(SessionRunner, TheWholeScriptIsCheckedBeforeItsFirstCommandPlays) {
  // Each script opens with a valid wait, and its mistake comes later. Had the runner checked line
  // by line, that wait would have played first and left something in the transcript, so the empty
  // output is the proof.
  for (const char* script : {"wait 1\nset Money \"unterminated\n", "wait 1\nadvance\nadvence\n",
                             "wait 1\nexpect pgae \"x\"\n", "wait 1\nwait 1\nframes nan\n",
                             "wait 1\ntap Nofield\n", "wait 1\nexpect no page extra\n",
                             "wait 1\nclock +3x\n", "wait 1\nexpect AdvEngineComponent\n", "wait 1\nsave slot\n", "wait 1\nstore bool K maybe\n"}) {
    Outcome r = Play(script);
    EXPECT_EQ(r.code, 2) << script;
    EXPECT_EQ(r.out, "") << "the game never started: " << script;
    EXPECT_NE(r.err.find("test.session:"), std::string::npos) << r.err;
  }
}

TEST(SessionRunner, AFailedExpectationNamesTheScriptOnce) {
  Outcome r = Play("wait 0.1\nstart Nowhere\nwait 1\n");
  EXPECT_EQ(r.code, 1);
  // Compared whole, not searched, so a repeated message or a second script name would show. The
  // label is looked up only when the command plays, hence code 1 and not 2.
  EXPECT_EQ(r.err, "test.session:2: expect failed: there is no label 'Nowhere' to start at\n");
  EXPECT_EQ(r.out.find("expect failed"), std::string::npos) << r.out;
}

TEST(SessionRunner, StrictSessionsFailOnAnUnclaimedError) {
  // Loading an empty slot is refused and logged as an error.
  const std::string refused = "wait 0.2\nload 3\n";
  app::SessionOptions strict;
  strict.strict = true;
  EXPECT_EQ(Play(refused + "wait 0.1\n").code, 0) << "lenient sessions only print it";
  Outcome r = Play(refused + "wait 0.1\n", strict);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("test.session:2: expect failed: an error was logged"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("load 3 refused"), std::string::npos) << r.out;
  // Either form claims the error: the general refusal or a piece of the logged text. The claim has
  // to be the very next command.
  EXPECT_EQ(Play(refused + "expect refused\nwait 0.1\n", strict).code, 0);
  EXPECT_EQ(Play(refused + "expect log \"holds no save\"\nwait 0.1\n", strict).code, 0);
  // Claimed only right after: a command in between fails first.
  EXPECT_EQ(Play(refused + "wait 0.1\nexpect refused\n", strict).code, 1);
  EXPECT_EQ(Play("wait 0.2\nexpect refused\n").code, 1) << "nothing was refused";
}

TEST(SessionRunner, QuietLeavesLogAndAnalyticsOut) {
  app::SessionOptions quiet;
  quiet.quiet = true;
  // The same script played loudly is the control: without it, the missing log lines in the quiet
  // run would prove nothing. The quiet run must still pass its log expectation, so matching works
  // on lines that are not printed.
  Outcome loud = Play("wait 0.5\nexpect log \"[ParameterSheet]\"\n");
  Outcome r = Play("wait 0.5\nexpect log \"[ParameterSheet]\"\n", quiet);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(loud.out.find("\nlog "), std::string::npos);
  EXPECT_EQ(r.out.find("\nlog "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("analytics: "), std::string::npos) << r.out;
}

// The demo up to its choices, with the expectations testers asked for.
constexpr const char* kToChoices =
    "wait 0.2\nstart Demo\nwait 2\nadvance\nwait 2\nadvance\nwait 2\nadvance\nwait 0.5\n";

TEST(SessionRunner, ExpectationsOverChoicesBacklogEndAndTranscript) {
  // Backlog entries count back from the newest, so 1 is the page on show and 3 the first page.
  // Three pages have been shown, yet the page count is 0 right after the transcript expectation: a
  // match uses up the lines so far and counting starts behind it. The echo has an escaped tab in
  // the script while the count looks for a real one, so quoted text must be unescaped.
  Outcome r = Play(std::string("wait 0.1\nexpect no page\nexpect no choices\n") + kToChoices +
           "expect choices \"谢谢你，那就打扰了。\" \"不用了，我等雨停就好。\"\n"
           "expect backlog 1 \"要一起撑吗？我的伞够大，装得下两个人。\"\n"
           "expect backlog 3 \"七月的午后，一场骤雨毫无预兆地落了下来。\"\n"
           "expect transcript \"page \"\nexpect count \"page \" 0\n"
           "echo \"a\\tb\"\nexpect count \"echo a\tb\" 1\n"
           "expect not scheduled 4242\nexpect no InputDialog\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // Each tail is appended to the same run-up and is wrong in one way. Naming just the first of two
  // choices fails too, since the list has to be complete.
  struct Case {
    const char* tail;
    const char* message;
  } failing[] = {
      {"expect choices \"谢谢你，那就打扰了。\"\n", "the choices are \"谢谢你，那就打扰了。\" \"不用了"},
      {"expect backlog 9 \"x\"\n", "the backlog holds 3 entries, not 9"},
      {"expect ended\n", "the scenario has not ended"},
      {"expect no page\n", "a page is shown"},
      {"expect count \"choices:\" 2\n", "1 transcript lines contain \"choices:\", not 2"},
      {"expect no AdvEngineComponent\n", "there is a live AdvEngineComponent"},
      {"expect no log \"[ParameterSheet]\"\n", "a log line contains"},
  };
  for (const auto& c : failing) {
    Outcome f = Play(std::string(kToChoices) + c.tail);
    EXPECT_EQ(f.code, 1) << c.tail;
    EXPECT_NE(f.err.find(c.message), std::string::npos) << c.tail << f.err;
  }
}

TEST(SessionRunner, StartKeepsPerSaveValuesSetBeforeIt) {
  // The value set ahead of the first start is carried into it, so 7 is still there. The second
  // start has nothing newly set before it and begins again at 0.
  Outcome r = Play("wait 0.2\nset Sorena_Love 7\nstart Demo\nwait 0.1\nexpect param Sorena_Love 7\n"
                   "start Demo\nwait 0.1\nexpect param Sorena_Love 0\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST(SessionRunner, ClockTakesFractionsAndRelativeFormsAndStampsShowIt) {
  app::SessionOptions stamps;
  stamps.stamps = true;
  Outcome r = Play("clock 2026-12-23 10:00:00.5\nclock +31m\nframes 2\necho here\nclock -1h\necho back\n", stamps);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Worked through: 10:00:00.5 plus 31 minutes is 10:31:00.5, and two frames of 1/60 second add
  // 0.033, giving 10:31:00.533. The leading 2 is the frame count, which moving the clock back an
  // hour does not change.
  EXPECT_NE(r.out.find("[2 2026-12-23 10:31:00.533] echo here"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[2 2026-12-23 09:31:00.533] echo back"), std::string::npos) << r.out;
}

TEST(SessionRunner, SavesSlotsAndReadingModesFromTheScript) {
  // The save is made while the choices are open and the value is 0. Choosing raises it to 10, so
  // finding 0 and the earlier page after the load shows that both were restored. Slot 99 is
  // refused, and the script claims that refusal on the next line.
  Outcome r = Play(std::string(kToChoices) +
                   "save 2\nquicksave\nchoose 1\nwait 2\nexpect param Sorena_Love 10\nload 2\nwait 0.5\n"
                   "expect param Sorena_Love 0\nexpect page \"要一起撑吗？我的伞够大，装得下两个人。\"\n"
                   "save auto\nskip on\nauto on\nskip off\npref int SomeKey 3\nstore string Greeting \"hi\"\n"
                   "remove-ads\nsave 99\nexpect refused\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  for (const char* line : {"save 2\n", "quicksave\n", "load 2\n", "save auto\n", "skip on\n", "auto on\n",
                           "adverts removed\n", "save 99 refused\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST(SessionRunner, TranscriptShowsPagesChoicesAndTheirAnswers) {
  Outcome r = Play(
      "wait 0.2\nstart Demo\nwait 2\nadvance\nwait 2\nadvance\nwait 2\nadvance\nwait 0.5\nchoose 1\nwait 2\n"
      "expect param Sorena_Love 10\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The choice is written with its number and its text, and a page with a speaker has the name in
  // brackets before the words.
  for (const char* line : {"page 七月的午后，一场骤雨毫无预兆地落了下来。", "choices: 1) 谢谢你，那就打扰了。 2) 不用了，我等雨停就好。",
                           "choose 1: 谢谢你，那就打扰了。", "page [索雷纳] 走吧，别让雨淋湿了你。", "animation shown: AnimationBg/BgRain"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(SessionRunner, ChoosingWithoutChoicesOrOutOfRangeFails) {
  // The number is well formed, so the script is accepted. Whether there is anything to choose is
  // known only while playing, which makes this a failed expectation; choose 0 is turned down
  // beforehand.
  EXPECT_EQ(Play("wait 0.5\nchoose 1\n").code, 1);
  Outcome r = Play("wait 0.2\nstart Demo\nwait 2\nadvance\nwait 2\nadvance\nwait 2\nadvance\nwait 0.5\nchoose 3\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("test.session:10: expect failed: there is no choice 3 of 2"), std::string::npos) << r.err;
}

// The engine's views from a script: pick and setting need their view on top and an entry that
// exists; a setting's number and value are checked with the whole script.
TEST(SessionRunner, PickAndSettingOperateTheEnginesViewsOnTop) {
  struct Case {
    std::string script;
    int code;
    std::string message;
  };
  // Two seconds let the logo finish, so the title is open and its buttons can be tapped.
  const std::string title = "wait 2\n";
  // How many entries a view has is known once it is open, so pick 12 fails while playing with code
  // 1; setting 6 and pick 0 are rejected before the start with code 2. The single frame after a
  // tap gives the view time to open. An empty message is found in any text, so those rows check
  // the exit code alone.
  const Case cases[] = {
      {title + "pick 1\n", 1, "test.session:2: expect failed: no save/load or gallery view is open"},
      {title + "setting 1 up\n", 1, "test.session:2: expect failed: no settings view is open"},
      {title + "tap QuillUguiTitle._btnLoad\nframes 1\npick 12\n", 1, "there is no entry 12 of 11"},
      {title + "tap QuillUguiTitle._btnLoad\nframes 1\npick 2\n", 0, ""},  // empty: refused, logged
      {title + "tap QuillUguiTitle._btnConfig\nframes 1\nsetting 2 9\nexpect transcript \"2) 自动播放间隔 5秒\"\n",
       0, ""},
      {"setting 6 up\n", 2, "test.session:1: script error"},
      {"setting 1 loud\n", 2, "test.session:1: script error"},
      {"pick 0\n", 2, "test.session:1: script error"},
  };
  for (const Case& c : cases) {
    const Outcome r = Play(c.script);
    EXPECT_EQ(r.code, c.code) << c.script << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << r.err;
  }
}

TEST(SessionRunner, WarpStartsAtTheRowOfAFileLine) {
  // Line 26 of the events file is the goldfish stall's "no" branch, past its label.
  Outcome r = Play("wait 0.2\nwarp scenario/20_events.tsv:26\nwait 2\n"
                   "expect page \"没关系，我们去别的摊位看看吧。\"\nexpect count \"page \" 1\n",
                   app::SessionOptions{.strict = true});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // Without a line number the command is malformed, so it fails the check of the script. An
  // unknown file or a line past the end is found out only on playing and gives 1.
  EXPECT_EQ(Play("warp 20_events.tsv\n").code, 2);
  for (const auto& [warp, message] : {std::pair{"nowhere.tsv:3", "no scenario file is named nowhere.tsv"},
                                      std::pair{"20_events.tsv:99999", "20_events.tsv has no row at or after line 99999"}}) {
    Outcome f = Play(std::string("wait 0.2\nwarp ") + warp + "\nwait 0.1\n");
    EXPECT_EQ(f.code, 1) << warp;
    EXPECT_NE(f.err.find(message), std::string::npos) << f.err;
  }
}

TEST(SessionRunner, ExpectInteractableAsksTheControlHeldThere) {
  // The dialog needs a few frames after it is shown before its buttons are asked about.
  const std::string dialog = "wait 0.5\nshow-dialog 2\nwait 0.1\n";
  EXPECT_EQ(Play(dialog + "expect interactable Dialog._btnYes true\n").code, 0);
  Outcome r = Play(dialog + "expect interactable Dialog._btnYes false\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Dialog._btnYes is interactable"), std::string::npos) << r.err;
  // Answered, the dialog takes no more taps while it goes.
  r = Play(dialog + "tap Dialog._btnYes\nexpect interactable Dialog._btnNo false\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Play(dialog + "expect interactable Dialog._btnYes maybe\n").code, 2);
}

TEST(SessionRunner, ExpectsTheImageALayerShowsAndWhetherItIsDrawn) {
  const std::string cloth = "OtomeCharacter._cloth_Renderer";
  const std::string uniform = "\"Otome_2/Texture/CharaAvater/Cloth/clothes000000\"";
  // Straight after the start the layer has no image and is not drawn; half a second later it has
  // both. The image must be given by its full name: the ending Cloth/clothes000000 alone fails,
  // and the message shows the two names side by side.
  struct Case {
    std::string script;
    int code;
    const char* message;
  } cases[] = {
      {"expect sprite " + cloth + " none\nexpect visible " + cloth + " false\n", 0, "session passed"},
      {"wait 0.5\nexpect visible " + cloth + " true\nexpect sprite " + cloth + " " + uniform + "\n", 0, "session passed"},
      {"wait 0.5\nexpect sprite " + cloth + " \"Cloth/clothes000000\"\n", 1,
       "test.session:2: expect failed: OtomeCharacter._cloth_Renderer shows Otome_2/Texture/CharaAvater/Cloth/clothes000000, "
       "not Cloth/clothes000000"},
      {"wait 0.5\nexpect visible " + cloth + " false\n", 1, "OtomeCharacter._cloth_Renderer is visible"},
      {"expect visible " + cloth + " maybe\n", 2, "expect visible takes true or false"},
      {"expect sprite Nobody._image none\n", 1, "no live Nobody"},
  };
  for (const auto& c : cases) {
    Outcome r = Play(c.script);
    EXPECT_EQ(r.code, c.code) << c.script;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.script << "\n" << r.out << r.err;
  }
}

// Composed with the scene behind every screen, the heroine is reported when a player sees her:
// on the story screen, not under the logo or the title, and gone again back at the title.
TEST(SessionRunner, ReportsTheHeroineOnlyWhileTheStoryScreenShowsHer) {
  // The zero count comes before the story starts, so it covers the logo and the title. The later
  // transcript expectations then have to find her shown on the story screen and hidden after the
  // return through the menu.
  Outcome r = Play("wait 2\nexpect view QuillUguiTitle\nexpect count \"heroine\" 0\n"
                   "start Demo\nwait 1\nexpect transcript \"heroine shown\"\n"
                   "tap QuillUguiMainGame._buttonMenu\ntap MenuPanel._btnTitle\nwait 0.5\n"
                   "expect view QuillUguiTitle\nexpect transcript \"heroine hidden\"\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

}  // namespace

namespace {

TEST(SessionRunner, ScreensApplicationEventsAndTheViewOnTop) {
  // A screen command given first simply sets the size, while one given after a frame has played
  // can answer that a restart is needed. Sizes outside 1 to 16384 and missing or unknown words are
  // script errors, found before anything plays.
  struct Case {
    const char* script;
    int code;
    const char* message;
  } cases[] = {
      // The logo plays first; the title opens beneath it once it has played.
      {"wait 0.5\nexpect view QuillUguiTitle\n", 1, "test.session:2: expect failed: the open view is none, not QuillUguiTitle"},
      {"wait 2\nexpect view QuillUguiTitle\nexpect transcript \"logo hidden\"\n", 0, "view: QuillUguiTitle"},
      // A start straight at a label opens the story screen, and the title stays away after the logo.
      {"wait 0.2\nstart Demo\nwait 2\nexpect view QuillUguiMainGame\n", 0, "view: QuillUguiMainGame"},
      {"wait 2\ntap QuillUguiTitle._btnMainGame\nexpect view StartSelectPanel\n", 0, "view: StartSelectPanel"},
      {"pause on\npause off\nfocus lost\nfocus regained\n", 0, "focus regained\n"},
      {"screen 1080 2340\nwait 0.1\n", 0, "screen 1080 x 2340\n"},
      {"wait 0.1\nscreen 1536 2048\n", 0, "restart to fit this screen"},
      {"screen 0 100\n", 2, "script error: '0' is outside 1 to 16384"},
      {"screen 1080\n", 2, "usage: screen WIDTH HEIGHT"},
      {"focus away\n", 2, "usage: focus lost|regained"},
      {"pause maybe\n", 2, "usage: pause on|off"},
      {"expect view\n", 2, "usage: expect view NAME|none"},
  };
  for (const auto& c : cases) {
    Outcome r = Play(c.script);
    EXPECT_EQ(r.code, c.code) << c.script << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.script << "\n" << r.out << r.err;
  }
}

// Once the session draws the window, the game's own captures (the title's share picture, taken
// as it is left) are what the window shows, not a plain fill.
TEST(SessionRunner, CapturesAreWhatTheWindowDraws) {
  testing_support::TestWorld scratch;
  const app::HostOptions options = SessionOptionsIn(scratch);
  std::ostringstream transcript;
  app::SessionPlayer session(options, transcript);
  // Order matters: the size comes first, the screenshot makes the session draw its window, the
  // wait brings up the title, and the tap leaves it, which is when the game takes its own picture.
  // The last wait gives the file time to be written.
  const std::string commands[] = {"screen 540 960", "wait 0.2", "screenshot " + (scratch.DataDir() / "w.png").string(),
                                  "wait 2", "tap QuillUguiTitle._btnMainGame", "wait 0.2"};
  for (const std::string& command : commands)
    ASSERT_EQ(session.Execute(command).outcome, app::SessionPlayer::Outcome::Done) << command << transcript.str();
  auto picture = engine::LoadImageFile(options.data / "image.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width(), 540);
  const auto& px = picture->Pixels();
  size_t differing = 0;
  // Pixels are four bytes each, and every one after the first is compared with the first. A plain
  // fill gives 0. For 540 by 960 there are 518400 pixels, so more than 25920, one in twenty, must
  // differ.
  for (size_t i = 4; i < px.size(); i += 4) differing += std::memcmp(&px[i], &px[0], 4) != 0;
  EXPECT_GT(differing, px.size() / 4 / 20) << "the title's buttons and texts are in the picture";
}

TEST(SessionRunner, TheSceneIsBuiltOnTheScreenGivenFirst) {
  testing_support::TestWorld scratch;
  const app::HostOptions options = SessionOptionsIn(scratch);
  std::ostringstream transcript;
  app::SessionPlayer session(options, transcript);
  // Given before any frame has played, so the scene is laid out for this size from the start.
  ASSERT_EQ(session.Execute("screen 1080 2340").outcome, app::SessionPlayer::Outcome::Done);
  ASSERT_EQ(session.Execute("wait 0.1").outcome, app::SessionPlayer::Outcome::Done);
  engine::Camera* camera = engine::Camera::Main(session.CurrentHost().Engine());
  ASSERT_NE(camera, nullptr);
  // The view keeps the full width and 0.82 of the height, with 0.09 left over at each end. Of 2340
  // that is about 1919, which against a width of 1080 is close to 9:16.
  EXPECT_EQ(camera->Viewport(), (engine::Rect{0.0f, 0.09f, 1.0f, 0.82f}));
  EXPECT_NEAR(camera->OrthographicSize(), 693.33f, 0.005);
}

}  // namespace
