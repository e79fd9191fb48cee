/*
 * Plays blocks of a fixture scenario, one label at a time, and checks what the simple commands do
 * to the scene, the parameters and the preferences. A CommandStage is built afresh for each run:
 * Start plays from a label, Page gives the text on show and is empty while a command holds the
 * story, and Next moves on. Time is counted in frames, 60 to the second, so many tests pin the
 * exact frame of a release. The last test drives a whole chapter on an EventStage, answering
 * dialogs and choices as they come up.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/DateTime.h"
#include "engine/UI.h"
#include "scenario/CommandStage.h"
#include "scenario/EventStage.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/LoadingPanel.h"
#include "story/ParameterStore.h"
#include "story/SelectionDisplay.h"

namespace {

using engine::DateTime;
using scenario_test::CommandStage;

// Minutes and seconds default to zero: At(2026, 4, 3, 9) is 3 April 2026, 09:00:00.
DateTime At(int y, int mo, int d, int h, int mi = 0, int s = 0) { return DateTime::FromParts(y, mo, d, h, mi, s); }

TEST(SimpleCommands, TheFixtureScenarioReportsOnlyTheNamesItGetsWrongOnPurpose) {
  CommandStage stage;
  ASSERT_FALSE(stage.scenario->IsLoadingBootData());
  std::vector<std::string> problems;
  // The formatted text holds file, line, column and severity, and the whole list is compared in
  // order. Adding or moving a row in commands.tsv therefore shifts the numbers expected here.
  for (const auto& d : stage.scenario->Player().LoadErrors()) problems.push_back(engine::FormatDiagnostic(d));
  // Each is there for the run that shows how the row copes; loading names them all.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "commands.tsv:22:13: warning: no tip 'NoSuchTip' in \"TipsTbl\"; the tip box would stay as "
                          "it was",
                          "commands.tsv:29:20: warning: no background animation 'NoSuchBackground' (nothing is "
                          "registered at Prefabs/NoSuchBackground)",
                          "commands.tsv:34:17: error: no background animation 'NoSuchBackground' (nothing is registered "
                          "at Prefabs/NoSuchBackground)",
                          "commands.tsv:49:18: error: 'LuckyNumber' is a parameter of type int; the date-time text "
                          "kept here needs one of type string",
                          "commands.tsv:62:19: error: the result panel's animator has no trigger 'NoSuchTrigger'",
                          "commands.tsv:70:15: error: no animation 'NoSuchAnimation' (nothing is registered at "
                          "Prefabs/NoSuchAnimation)",
                      }));
  EXPECT_TRUE(stage.manager->IsBooted());
}

// ---------------------------------------------------------------------------------------------
// ShowHeader

TEST(SimpleCommands, ShowHeaderShowsUnlessArg1SaysFalse) {
  CommandStage stage;
  engine::SceneObject* header = stage.Field("_header");
  ASSERT_NE(header, nullptr);
  stage.Start("Header");
  // The expected state flips from page to page, so a row that did nothing would be caught by the
  // page after it.
  const std::pair<const char*, bool> pages[] = {
      {"hidden", false}, {"shown", true}, {"hidden again", false}, {"shown again", true}};
  for (const auto& [page, shown] : pages) {
    // An ASSERT, because on a wrong page the header's state would say nothing about the row meant.
    ASSERT_EQ(stage.Page(), page);
    EXPECT_EQ(header->ActiveSelf(), shown) << page;
    stage.Next();
  }
}

// ---------------------------------------------------------------------------------------------
// ShowLoading

struct LoadingParts {
  // Borrowed pointers into the stage's scene, valid as long as the stage lives; a part that was
  // not found is null.
  engine::SceneObject* loading;
  ADV::LoadingPanel* panel;
  engine::SceneObject* tipsFrame;
  engine::SceneObject* downloadFrame;
  engine::Text* title;
  engine::Text* value;
  engine::Image* image;
};

// Looks the parts up by the names of the panel's fields. The struct starts zeroed, so returning
// early without a panel leaves the remaining parts null for ExpectWired to report.
LoadingParts PartsOf(CommandStage& stage) {
  LoadingParts p{};
  p.loading = stage.Field("_loading");
  p.panel = p.loading ? p.loading->GetComponent<ADV::LoadingPanel>() : nullptr;
  if (!p.panel) return p;
  // The cast gives null both for an unset field and for a target of another type, so a wrongly
  // wired part shows up as a missing one.
  p.tipsFrame = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*p.panel, "_tipsFrame"));
  p.downloadFrame = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*p.panel, "_downloadFrame"));
  p.title = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*p.panel, "_textTipsTitle"));
  p.value = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*p.panel, "_textTipsValue"));
  p.image = dynamic_cast<engine::Image*>(engine::GetFieldTarget(*p.panel, "_imageTips"));
  return p;
}

// Kept apart from PartsOf because a fatal ASSERT needs a function returning void; on a failure it
// leaves this helper.
void ExpectWired(const LoadingParts& p) {
  ASSERT_NE(p.loading, nullptr);
  ASSERT_NE(p.panel, nullptr);
  ASSERT_NE(p.tipsFrame, nullptr);
  ASSERT_NE(p.downloadFrame, nullptr);
  ASSERT_NE(p.title, nullptr);
  ASSERT_NE(p.value, nullptr);
  ASSERT_NE(p.image, nullptr);
}

TEST(SimpleCommands, ShowLoadingWithoutArgumentsShowsARandomTipAndHoldsOneSecond) {
  CommandStage stage;
  const LoadingParts p = PartsOf(stage);
  ExpectWired(p);
  // Switched on beforehand, so that finding it off later proves the command hid it.
  p.downloadFrame->SetActive(true);
  ASSERT_FALSE(p.loading->ActiveSelf());

  stage.Start("LoadingDefault");
  EXPECT_TRUE(p.loading->ActiveSelf());
  EXPECT_TRUE(p.tipsFrame->ActiveSelf());
  EXPECT_FALSE(p.downloadFrame->ActiveSelf());
  // Either tip may come up, but title and text are looked up as a pair, so the title of one with
  // the text of the other fails.
  const std::set<std::pair<std::string, std::string>> tips{{"体力", "体力每30分钟恢复1点。"},
                                                           {"兼职", "金币不够就去打工吧。"}};
  EXPECT_TRUE(tips.count({p.title->GetText(), p.value->GetText()})) << p.title->GetText();

  // The default wait is 60 frames: after 59 the story is still held, and the next frame both shows
  // the page and hides the screen.
  stage.world.RunFrames(59);
  EXPECT_EQ(stage.Page(), "");
  EXPECT_TRUE(p.loading->ActiveSelf());
  stage.world.RunFrames(1);  // one second after the run: the timer fires first, the step sees it
  EXPECT_EQ(stage.Page(), "after loading");
  EXPECT_FALSE(p.loading->ActiveSelf());
}

TEST(SimpleCommands, ShowLoadingLeftForAnotherLabelStillTakesItsScreenAwayAfterTheWait) {
  CommandStage stage;
  const LoadingParts p = PartsOf(stage);
  ExpectWired(p);
  stage.Start("LoadingDefault");
  // The count runs from the start of the loading row: 9 frames, 1 for the jump and 49 more make
  // 59, with the screen still up. The 60th takes it away although the story has long left the row.
  stage.world.RunFrames(9);
  stage.scenario->Player().StartAt("Header");
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "hidden");
  stage.world.RunFrames(49);
  EXPECT_TRUE(p.loading->ActiveSelf());
  stage.world.RunFrames(1);
  EXPECT_FALSE(p.loading->ActiveSelf()) << "a loading screen nobody waits for any more stayed up";
  EXPECT_EQ(stage.Page(), "hidden");
}

TEST(SimpleCommands, ShowLoadingOfANamedTipShowsItsTextsAndPicture) {
  CommandStage stage;
  const LoadingParts p = PartsOf(stage);
  ExpectWired(p);
  stage.Start("LoadingTip");
  EXPECT_EQ(p.title->GetText(), "体力");
  EXPECT_EQ(p.value->GetText(), "体力每30分钟恢复1点。");
  EXPECT_FALSE(p.image->Enabled());  // off until the picture has loaded

  // The picture loads while the story is held; three frames are enough here, and they come off the
  // wait checked below.
  stage.world.RunFrames(3);
  EXPECT_TRUE(p.image->Enabled());
  ASSERT_TRUE(p.image->GetSprite());
  // The sprite covers the picture, 6 wide and 4 high, with its pivot in the middle.
  EXPECT_EQ(p.image->GetSprite()->texture->Width(), 6);
  EXPECT_EQ(p.image->GetSprite()->rect.height, 4.0f);
  EXPECT_EQ(p.image->GetSprite()->pivot.x, 0.5f);

  // 0.25 seconds are 15 frames, of which 3 have run, so 12 remain.
  EXPECT_EQ(stage.FramesUntilPage("after tip"), 15 - 3);  // Arg6 is 0.25 seconds
  EXPECT_FALSE(p.loading->ActiveSelf());
}

TEST(SimpleCommands, ShowLoadingOfAnUnknownTipKeepsTheTipBoxAndHidesTheDownloadBox) {
  CommandStage stage;
  const LoadingParts p = PartsOf(stage);
  ExpectWired(p);
  // Recognisable old contents tell a box left alone from one that was emptied or filled anew.
  p.title->SetText("旧标题");
  p.value->SetText("旧内容");
  p.downloadFrame->SetActive(true);
  p.image->SetEnabled(true);

  stage.Start("LoadingUnknown");
  EXPECT_TRUE(p.tipsFrame->ActiveSelf());
  EXPECT_FALSE(p.downloadFrame->ActiveSelf());
  EXPECT_EQ(p.title->GetText(), "旧标题");
  EXPECT_EQ(p.value->GetText(), "旧内容");
  // A known tip would switch the picture off until its own had loaded; an unknown one must not
  // touch it.
  EXPECT_TRUE(p.image->Enabled());
  // Arg6 is 0: released in the next frame.
  EXPECT_EQ(stage.FramesUntilPage("after unknown tip"), 1);
}

TEST(SimpleCommands, ShowLoadingWithAnEmptyTipsTableStillReleasesAfterTheWait) {
  // This content has the same label but no tips to draw from, so the random choice must cope with
  // an empty table and still release after 60 frames.
  CommandStage stage(std::filesystem::path(SN_TEST_DATA) / "scenario" / "empty_tips");
  const LoadingParts p = PartsOf(stage);
  ExpectWired(p);
  p.title->SetText("旧标题");
  p.downloadFrame->SetActive(true);

  stage.Start("LoadingDefault");
  EXPECT_TRUE(p.tipsFrame->ActiveSelf());
  EXPECT_FALSE(p.downloadFrame->ActiveSelf());
  EXPECT_EQ(p.title->GetText(), "旧标题");
  EXPECT_EQ(stage.FramesUntilPage("after loading"), 60);
}

TEST(SimpleCommands, ShowLoadingWithAnUnreadableWaitIsReportedWhenBuiltAndWaitsOneSecond) {
  CommandStage stage;
  story::Scenario rows;
  rows.AddFile("loading.tsv", "Command\tArg6\nShowLoading\tsoon\n");
  std::unique_ptr<story::CommandBase> loading;
  stage.manager->CreateCustomCommand("ShowLoading", rows.Rows()[0], stage.scenario->Engine().DataManager(), loading);
  ASSERT_TRUE(loading);
  const char* report = "[Scenario]loading.tsv:2: bad decimal 'soon' in Arg6";
  // Checked before the command runs: the wait is read while the command is built, and that is
  // where the report comes from.
  EXPECT_EQ(stage.world.LogLines().Count(report), 1u);
  // Run directly, not by the player, so no story waits on it; the screen has to go by the
  // command's own timer.
  loading->DoCommand(stage.scenario->Engine());
  engine::SceneObject* screen = stage.Field("_loading");
  ASSERT_NE(screen, nullptr);
  stage.world.RunFrames(59);
  EXPECT_TRUE(screen->ActiveSelf());
  stage.world.RunFrames(1);
  EXPECT_FALSE(screen->ActiveSelf()) << "the default second";
  EXPECT_EQ(stage.world.LogLines().Count(report), 1u) << "not reported again when it runs";
}

// ---------------------------------------------------------------------------------------------
// Backgrounds

TEST(SimpleCommands, BackgroundsReplaceEachOtherAndGoByName) {
  CommandStage stage;
  engine::SceneObject* parent = stage.Field("_animationBgParent");
  ASSERT_NE(parent, nullptr);
  stage.Start("Backgrounds");

  ASSERT_EQ(stage.Page(), "second background");
  // A single child at this point means that a new background replaces the one before it and does
  // not pile up on it.
  ASSERT_EQ(parent->Children().size(), 1u);
  engine::SceneObject* background = parent->Children()[0];
  // The copy carries the plain template name, unlike ShowAnimation's copy with its "(Clone)";
  // switching a background off goes by this name.
  EXPECT_EQ(background->Name(), "TestBgB");
  EXPECT_EQ(background->LocalScale().x, 1.0f);
  EXPECT_EQ(background->LocalScale().z, 1.0f);

  stage.Next();
  ASSERT_EQ(stage.Page(), "unknown name");
  // Switching off a name that is not on show leaves the present background alone.
  EXPECT_EQ(parent->Children().size(), 1u);

  stage.Next();
  ASSERT_EQ(stage.Page(), "background off");
  EXPECT_TRUE(parent->Children().empty());

  stage.Next();
  ASSERT_EQ(stage.Page(), "missing background");
  // A background without a template adds nothing and is logged, and the story still reaches its
  // page.
  EXPECT_TRUE(parent->Children().empty());
  EXPECT_TRUE(stage.world.Logged("Prefabs/NoSuchBackground"));
}

// ---------------------------------------------------------------------------------------------
// Animations and the result panel: released at the end of a frame, seen in the next one

// Steps until the frame whose end finds the animator past its state's end; then the page must
// show in the following frame and not before.
void ExpectReleasedTheFrameAfterTheEnd(CommandStage& stage, engine::Animator& animator, const std::string& page) {
  int frames = 0;
  // Normalized time 1.0 is the end of the state, and the release needs a time beyond it, so
  // exactly 1.0 still counts as playing. The limit of 600 frames, ten seconds, keeps an animation
  // that stands still from looping for ever.
  while (animator.GetCurrentNormalizedTime() <= 1.0 && frames < 600) {
    ASSERT_EQ(stage.Page(), "") << "released while the animation plays, frame " << frames;
    stage.world.RunFrames(1);
    ++frames;
  }
  // Tells running into the limit from having seen the end.
  ASSERT_LT(frames, 600);
  EXPECT_EQ(stage.Page(), "") << "released in the frame the end was seen";
  // The end is noticed at the close of a frame, so the story can go on in the following frame at
  // the earliest.
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), page);
}

TEST(SimpleCommands, ShowResultLoadingHoldsUntilItsAnimationHasPlayed) {
  CommandStage stage;
  engine::SceneObject* result = stage.Field("_resultLoading");
  ASSERT_NE(result, nullptr);
  auto* animator = result->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_FALSE(result->ActiveSelf());

  stage.Start("Result");
  EXPECT_TRUE(result->ActiveSelf());
  // The row must have set the animator going already, as the helper below measures this state's
  // time.
  EXPECT_EQ(animator->CurrentStateName(), "Show");
  ExpectReleasedTheFrameAfterTheEnd(stage, *animator, "after result");
  EXPECT_TRUE(result->ActiveSelf());  // the panel stays
}

TEST(SimpleCommands, ShowResultLoadingAlreadyPastItsEndGoesOnTwoFramesLater) {
  CommandStage stage;
  engine::SceneObject* result = stage.Field("_resultLoading");
  ASSERT_NE(result, nullptr);
  result->SetActive(true);
  auto* animator = result->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // Five seconds carry the current state past its end before the row runs. As the row's trigger
  // changes no state, the command finds nothing left to wait for.
  animator->Advance(5.0);
  ASSERT_GT(animator->GetCurrentNormalizedTime(), 1.0);

  stage.Start("ResultPast");  // its trigger moves nothing
  EXPECT_EQ(stage.Page(), "");
  stage.world.RunFrames(1);   // the end of this frame raises the trigger
  EXPECT_EQ(stage.Page(), "");
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "after result");
}

TEST(SimpleCommands, ShowAnimationPlaysUnderItsParentAndGoesAfterwards) {
  CommandStage stage;
  engine::SceneObject* parent = stage.Field("_animationParent");
  ASSERT_NE(parent, nullptr);
  stage.Start("Animation");
  ASSERT_EQ(parent->Children().size(), 1u);
  engine::SceneObject* copy = parent->Children()[0];
  EXPECT_EQ(copy->Name(), "TestOneShot(Clone)");
  EXPECT_EQ(copy->LocalScale().y, 1.0f);
  auto* animator = copy->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // The handle turns false once the object is destroyed, where the raw pointer would dangle; it
  // has to be taken while the copy is alive.
  engine::Handle<engine::SceneObject> watched(copy);

  ExpectReleasedTheFrameAfterTheEnd(stage, *animator, "after animation");
  // Destroyed 0.1 seconds after the release, not at once.
  EXPECT_TRUE(watched);
  // 0.1 seconds are 6 frames. The copy is looked for after 4 more frames and again after 6, on
  // both sides of its end, without pinning the exact frame.
  stage.world.RunFrames(4);
  EXPECT_TRUE(watched);
  stage.world.RunFrames(2);
  EXPECT_FALSE(watched);
  EXPECT_TRUE(parent->Children().empty());
}

TEST(SimpleCommands, ShowAnimationLeftForAnotherLabelReleasesNothingThereButStillTidiesUp) {
  CommandStage stage;
  engine::SceneObject* parent = stage.Field("_animationParent");
  ASSERT_NE(parent, nullptr);
  stage.Start("Animation");
  ASSERT_EQ(parent->Children().size(), 1u);
  engine::Handle<engine::SceneObject> copy(parent->Children()[0]);

  // The story goes elsewhere while the animation plays; the loading there holds one second.
  stage.scenario->Player().StartAt("LoadingDefault");
  // One frame makes the jump and starts the loading row, and 40 use up part of its wait. The 30
  // frames of animation and the 6 until the copy goes fit into these 41.
  stage.world.RunFrames(1 + 40);  // the animation (30 frames) has ended in these
  EXPECT_FALSE(copy) << "the animation still goes once it has played";
  EXPECT_EQ(stage.Page(), "") << "the animation's release reached the loading row";
  // Of the loading's 60 frames 20 must be left; a release leaking over from the animation would
  // have shown the page sooner.
  EXPECT_EQ(stage.FramesUntilPage("after loading"), 60 - 40) << "released by its own wait only";
}

TEST(SimpleCommands, ShowAnimationOfAMissingTemplateLogsAndGoesOnInTheNextFrame) {
  CommandStage stage;
  stage.Start("AnimationMissing");
  // With nothing to play there is no end to wait for, so the command logs and lets go by itself;
  // otherwise the story would hang on this row.
  EXPECT_TRUE(stage.world.Logged("cannot play animation 'NoSuchAnimation'"));
  EXPECT_EQ(stage.Page(), "");
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "after animation");
  EXPECT_TRUE(stage.Field("_animationParent")->Children().empty());
}

// ---------------------------------------------------------------------------------------------
// ShowSelection and SelectionReset

TEST(SimpleCommands, ShowSelectionSetsTheTriggerOfArg1) {
  CommandStage stage;
  engine::SceneObject* selection = stage.Field("_selection");
  ASSERT_NE(selection, nullptr);
  // The panel is active from the start: the command moves its animator and does not have to switch
  // the object on.
  EXPECT_TRUE(selection->ActiveSelf());
  auto* animator = selection->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  stage.Start("Selection");
  ASSERT_EQ(stage.Page(), "opened");
  // The state has changed by the time the page shows, and no frame has to be run in between.
  EXPECT_EQ(animator->CurrentStateName(), "Open");
  stage.Next();
  ASSERT_EQ(stage.Page(), "closed");
  EXPECT_EQ(animator->CurrentStateName(), "Close");
}

TEST(SimpleCommands, SelectionResetClosesTheChoicesDisplayWhenThereIsOne) {
  for (const bool withDisplay : {false, true}) {
    CommandStage stage;
    // The selection panel carries one.
    auto* display = stage.world.Engine().FindComponentOfType<story::SelectionDisplay>(engine::Inactive::Include);
    ASSERT_NE(display, nullptr);
    // Without a display the command has nothing to close and must get by without it.
    if (!withDisplay) display->Owner().Destroy();
    stage.Start("Choices");
    ASSERT_TRUE(stage.scenario->Player().IsChoosing());

    // The story stands at its choices and would not reach a further row, so the command is built
    // and run by hand.
    story::Scenario rows;
    rows.AddFile("reset.tsv", "Command\nSelectionReset\n");
    std::unique_ptr<story::CommandBase> reset;
    stage.manager->CreateCustomCommand("SelectionReset", rows.Rows()[0], stage.scenario->Engine().DataManager(), reset);
    ASSERT_TRUE(reset);
    reset->DoCommand(stage.scenario->Engine());
    // The choice ends when the display is there and stays open when it is not, so the reset works
    // through the display and not on the player directly.
    EXPECT_EQ(stage.scenario->Player().IsChoosing(), !withDisplay) << "display " << withDisplay;
  }
}

// ---------------------------------------------------------------------------------------------
// TimeStamp and TodayTimeStamped

TEST(SimpleCommands, TimeStampOfAnUndefinedParameterWritesOnlyThePreference) {
  CommandStage stage;
  // A fixed clock makes the stamp's text predictable to the second.
  stage.world.Clock().Set(At(2026, 3, 3, 10, 0, 0));
  stage.Start("QuillStamp");
  // For a name the store does not define, the stamp goes under "QuillParam." plus the name, and
  // the store gains no parameter by it.
  EXPECT_EQ(stage.world.Preferences().GetString("QuillParam.QuillOnly"), "2026/03/03 10:00:00");
  EXPECT_FALSE(stage.scenario->Params().IsDefined("QuillOnly"));
  // The following check on the same name, the same day, takes the Arg2 label.
  EXPECT_EQ(stage.Page(), "stamped today");
}

TEST(SimpleCommands, TimeStampOfADefinedParameterWritesItAndRefreshesTheAutoSave) {
  CommandStage stage;
  stage.world.Clock().Set(At(2026, 7, 20, 18, 45, 9));
  EXPECT_FALSE(stage.scenario->Saves().HasAutoSave());
  stage.Start("StampDefined");
  ASSERT_EQ(stage.Page(), "stamped");
  EXPECT_EQ(stage.scenario->Params().GetString("DiaryStamp"), "2026/07/20 18:45:09");
  // The two places exclude each other: a defined parameter gets the stamp and the preference stays
  // unwritten.
  EXPECT_FALSE(stage.world.Preferences().HasKey("QuillParam.DiaryStamp"));
  EXPECT_TRUE(stage.scenario->Saves().HasAutoSave());
  // Looks inside the save, since one taken before the write would exist too but hold the old text.
  EXPECT_EQ(stage.scenario->Saves().AutoSave().parameters["params"]["DiaryStamp"], "2026/07/20 18:45:09");
}

TEST(SimpleCommands, TodayTimeStampedComparesTheDayOfTheMonthOnly) {
  struct Case {
    const char* stamp;
    DateTime now;
    bool today;
    // Unchanged when the stamp counts as today's; otherwise it reads the current date at midnight.
    const char* after;  // the parameter afterwards
  };
  // The first three rows differ from the clock in month, in year and month, or in time, yet match
  // on day 3. In the fourth, day 3 meets day 4 and fails. "2026/3/4" names the right day but lacks
  // the zeros, so like the empty text it counts as no stamp.
  const Case cases[] = {
      {"2026/03/03 10:00:00", At(2026, 4, 3, 9, 0), true, "2026/03/03 10:00:00"},
      {"2026/03/03 10:00:00", At(2025, 1, 3, 23, 0), true, "2026/03/03 10:00:00"},
      {"2026/03/03 10:00:00", At(2026, 3, 3, 23, 59, 58), true, "2026/03/03 10:00:00"},
      {"2026/03/03 10:00:00", At(2026, 3, 4, 9, 0), false, "2026/03/04 00:00:00"},
      {"0001/01/01 00:00:00", At(2026, 3, 4, 9, 0), false, "2026/03/04 00:00:00"},
      {"2026/3/4 10:00:00", At(2026, 3, 4, 9, 0), false, "2026/03/04 00:00:00"},
      {"", At(2026, 3, 4, 9, 0), false, "2026/03/04 00:00:00"},
  };
  for (const Case& c : cases) {
    CommandStage stage;
    ASSERT_TRUE(stage.scenario->Params().SetString("DiaryStamp", c.stamp));
    // The clock has to be set before the start, because the block compares the day as it runs.
    stage.world.Clock().Set(c.now);
    stage.Start("CheckDiary");
    EXPECT_EQ(stage.Page(), c.today ? "stamped today" : "not stamped today") << c.stamp << " on " << c.now.ToText();
    EXPECT_EQ(stage.scenario->Params().GetString("DiaryStamp"), c.after) << c.stamp << " on " << c.now.ToText();
  }
}

TEST(SimpleCommands, TodayTimeStampedOfANonTextParameterCountsAsNotStamped) {
  CommandStage stage;
  // A stamp of today lies ready under the same name. As LuckyNumber is a defined parameter, though
  // not a text, this preference must not be consulted.
  stage.world.Preferences().SetString("QuillParam.LuckyNumber", stage.world.Clock().Now().ToText());
  stage.Start("CheckLucky");
  EXPECT_EQ(stage.Page(), "not stamped today");
  EXPECT_EQ(stage.scenario->Params().GetInt("LuckyNumber"), 7);  // the store refused the text
}

}  // namespace

namespace {

// The game's demo chapter plays from its label to its end with the game's own templates, its
// dialogs answered and its adverts played: the first job (1 stamina, 500 coins) taken each time,
// then once with the stamina for the night market and the videos watched, once too tired and
// declining the stamina video.
TEST(DemoScenario, PlaysThroughWithTheGameTemplatesDialogsAndAdverts) {
  using Video = scenario_test::ScriptedAdProvider::Video;
  struct Case {
    int stamina;
    const char* answer;  // every dialog of the chapter is answered with this button
    // love and money are gains over the starting values, while staminaAfter is the final amount.
    // Taking 1 stamina for the job leaves the second case with 0, too tired for the market; the
    // first gains 500 from the job and 300 from the lucky bag.
    int love, money, staminaAfter, videos, interstitials;
    const char* page;  // a page only this way shows
  } cases[] = {
      {6, "_btnYes", 5, 500 + 300, 3, 2, 1, "是大吉！还附赠了300金币的福袋。"},
      {1, "_btnNo", 0, 500, 0, 0, 0, "今天走了太多路……还是直接回家吧。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    scenario_test::EventStage stage(SN_DEFAULT_CONTENT);
    for (const engine::Diagnostic& error : stage.scenario->Player().LoadErrors()) {
      // Reports about other files of the content are let pass; the demo chapter itself must load
      // without one.
      EXPECT_NE(error.file, "10_demo.tsv") << error;
    }
    stage.ads->next = Video::Watched;
    // Initialised once the stage has added its scripted provider, whose outcome is already set.
    GameAdManager::Instance()->Init();
    stage.Params().SetInt("Stamina", c.stamina);
    // The content sets the starting values, so they are read here and the gains checked against
    // them.
    const int loveBefore = stage.Params().GetInt("Sorena_Love");
    const int moneyBefore = stage.Params().GetInt("Money");
    stage.scenario->Player().StartAt("Demo");
    bool sawPage = false;
    int frames = 0;
    // At most 3600 frames, one minute of play, so a chapter that gets stuck fails with its page
    // and dialog title and does not loop for ever.
    for (; frames < 60 * 60 && !stage.scenario->IsEndScenario(); ++frames) {
      // Dialogs come first, since an open one holds the story. If it does not show the wanted
      // button, the loop just runs another frame.
      if (Dialog* dialog = stage.Open(); dialog && stage.Visible(*dialog, c.answer)) {
        stage.Tap(*dialog, c.answer);
        // Tap has already run a frame, so the one at the end of the loop is skipped.
        continue;
      }
      if (stage.scenario->Player().IsChoosing()) {
        stage.scenario->Player().Select(0);
      } else if (stage.scenario->Player().IsPageWaiting()) {
        // Noted before advancing, because the page is gone afterwards; once true it stays true.
        sawPage = sawPage || stage.Page() == c.page;
        stage.scenario->AdvancePage();
      }
      stage.world.RunFrames(1);
    }
    ASSERT_TRUE(stage.scenario->IsEndScenario()) << "still playing after " << frames << " frames at "
                                                 << stage.Page() << stage.OpenTitle();
    EXPECT_TRUE(sawPage) << c.page;
    // The umbrella (+10) is taken both ways; the goldfish video gives 5 more.
    EXPECT_EQ(stage.Params().GetInt("Sorena_Love"), loveBefore + 10 + c.love);
    EXPECT_EQ(stage.Params().GetInt("Money"), moneyBefore + c.money);
    EXPECT_EQ(stage.Params().GetInt("Stamina"), c.staminaAfter);
    EXPECT_EQ(stage.ads->videosShown, c.videos);
    EXPECT_EQ(stage.ads->interstitialsShown, c.interstitials);
    // The scene the chapter leaves behind: header back, result panel still up as its command does
    // not hide it, loading screen away and no background left.
    EXPECT_TRUE(stage.Field("_header")->ActiveSelf());
    EXPECT_TRUE(stage.Field("_resultLoading")->ActiveSelf());
    EXPECT_FALSE(stage.Field("_loading")->ActiveSelf());
    EXPECT_TRUE(stage.Field("_animationBgParent")->Children().empty());
    EXPECT_TRUE(stage.world.Preferences().HasKey("QuillParam.DemoDiary"));
    const auto& backlog = stage.scenario->Backlog();
    // Guards the index below: size() is unsigned, and size() - 2 would wrap round for a shorter
    // backlog.
    ASSERT_GE(backlog.size(), 2u);
    EXPECT_NE(backlog[backlog.size() - 2].text.find("的夏天，才刚刚开始。"), std::string::npos);
    // The chapter's end opens the costume catalogue.
    EXPECT_NE(backlog.back().text.find("服装图鉴"), std::string::npos) << backlog.back().text;
    EXPECT_TRUE(stage.scenario->Params().GetBool("Catalog_flag"));
  }
}

}  // namespace
