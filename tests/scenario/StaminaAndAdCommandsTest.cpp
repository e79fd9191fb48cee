// "CheckStamina", "ShowRewardVideo" and "ShowInterstitial" played through real scenario rows: when
// they let the story go on, where they jump, and what the recovery video pays on the way.
#include <gtest/gtest.h>

#include <string>

#include "scenario/CustomCommandShowInterstitial.h"
#include "scenario/CustomCommandShowRewardVideo.h"
#include "scenario/EventStage.h"

namespace {

using scenario_test::EventStage;
using Video = scenario_test::ScriptedAdProvider::Video;

constexpr int kHeldFrames = 30;

TEST(CheckStamina, EnoughStaminaLetsTheStoryGoOnInTheNextFrame) {
  struct Case {
    const char* block;
    int stamina;
  };
  // An empty Arg1 needs nothing; exactly the stamina needed is enough.
  for (const Case c : {Case{"Check0", 0}, Case{"Check3", 3}, Case{"Check6", 6}}) {
    SCOPED_TRACE(c.block);
    EventStage stage;
    stage.Params().SetInt("Stamina", c.stamina);
    stage.Start(c.block);
    EXPECT_EQ(stage.Page(), "");
    stage.world.RunFrames(1);
    EXPECT_EQ(stage.Page(), "checked");
    EXPECT_EQ(stage.OpenDialogs(), 0u);
    EXPECT_EQ(stage.Params().GetInt("Stamina"), c.stamina);
  }
}

TEST(CheckStamina, TooLittleStaminaOffersTheVideoAndDecliningTakesTheArg3Label) {
  EventStage stage;
  stage.Params().SetInt("Stamina", 2);
  stage.Start("Check3");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DescribeForTranscript(),
            "Dialog [!] \"体力恢复\" \"要观看视频恢复４体力吗？\\n※体力不足的时候就进行恢复吧\" buttons: Yes \"OK\" / "
            "\"全部恢复\", No \"Close\" / \"关闭\"");
  stage.world.RunFrames(kHeldFrames);
  EXPECT_EQ(stage.Page(), "");

  stage.Tap(*dialog, "_btnNo");
  EXPECT_EQ(stage.Page(), "declined");
  EXPECT_EQ(stage.Params().GetInt("Stamina"), 2);
  EXPECT_EQ(stage.ads->videosShown, 0);
}

TEST(CheckStamina, DecliningWithoutALabelGoesOnAfterTheRow) {
  EventStage stage;
  stage.Params().SetInt("Stamina", 0);
  stage.Start("CheckNoLabel");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnNo");
  EXPECT_EQ(stage.Page(), "checked");
}

TEST(CheckStamina, AWatchedVideoRefillsAndLetsTheStoryGoOnEvenBelowTheNeed) {
  EventStage stage;
  stage.world.Clock().Set(engine::DateTime::FromParts(2026, 7, 1, 9, 30, 0));
  stage.Params().SetInt("Stamina", 1);
  stage.Start("Check6");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  const std::string before = stage.Params().GetString("StaminaRecoverVideoTime");
  stage.Tap(*dialog, "_btnYes");  // the video answers in that frame, before the scenario step
  EXPECT_EQ(stage.ads->videosShown, 1);
  EXPECT_EQ(stage.Page(), "checked");
  const std::string watchedAt = stage.world.Clock().Now().ToText();
  ASSERT_NE(watchedAt, before);
  EXPECT_EQ(stage.Params().GetInt("Stamina"), 5);
  EXPECT_EQ(stage.Params().GetString("StaminaRecoverVideoTime"), watchedAt);
  EXPECT_EQ(stage.OpenDialogs(), 0u);

  // The economy clock's next poll publishes it and moves the full-stamina notification.
  stage.notifications.calls.clear();
  stage.world.Advance(0.1);
  EXPECT_EQ(Others::GameManager::StaminaProperty().Value(), 5);
  EXPECT_EQ(stage.notifications.calls, (std::vector<std::string>{"cancel 100", "schedule 100 1800"}));
}

TEST(CheckStamina, AFailedVideoAsksAgainAndReleasesTheStoryInTheSameMoment) {
  EventStage stage;
  stage.ads->next = Video::Failed;
  stage.Params().SetInt("Stamina", 0);
  const std::string before = stage.Params().GetString("StaminaRecoverVideoTime");
  stage.Start("Check1");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnYes");
  Dialog* error = stage.WaitFor<Dialog>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->TitleForTranscript(), "广告错误");
  stage.world.RunFrames(kHeldFrames);
  EXPECT_EQ(stage.Page(), "");

  stage.Tap(*error, "_btnNo");
  EXPECT_EQ(stage.Page(), "checked");
  Dialog* again = stage.Open<Dialog>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->TitleForTranscript(), "体力恢复");
  EXPECT_EQ(stage.Params().GetInt("Stamina"), 0);
  EXPECT_EQ(stage.Params().GetString("StaminaRecoverVideoTime"), before);

  // The stamina dialog left on screen keeps its answers: No still leads to the Arg3 label at once,
  // although the page the story went on to waits to be read.
  stage.Tap(*again, "_btnNo");
  EXPECT_EQ(stage.Page(), "declined");
}

// The offer made again after a failed video outlives the row's run. A video watched from it pays,
// but must not release whatever row holds the story by then.
TEST(CheckStamina, AVideoWatchedAfterTheRowWasLeftReleasesNoOtherRow) {
  EventStage stage;
  stage.ads->next = Video::Failed;
  stage.Params().SetInt("Stamina", 0);
  stage.Start("CheckThenAsk");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnYes");
  Dialog* error = stage.WaitFor<Dialog>();
  ASSERT_NE(error, nullptr);
  stage.Tap(*error, "_btnNo");

  // The story has gone on to the next row, which asks its own question over the offer.
  Dialog* question = stage.Open<Dialog>();
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(question->TitleForTranscript(), "出门");
  Dialog* offer = nullptr;
  for (auto* d : stage.world.Engine().FindComponentsOfType<Dialog>())
    if (d != question && !d->IsClosing() && d->TitleForTranscript() == "体力恢复") offer = d;
  ASSERT_NE(offer, nullptr);

  stage.ads->next = Video::Watched;
  stage.Tap(*offer, "_btnYes");
  EXPECT_EQ(stage.ads->videosShown, 2);
  EXPECT_EQ(stage.Params().GetInt("Stamina"), 4);  // paid all the same
  stage.world.RunFrames(kHeldFrames);
  EXPECT_EQ(stage.Page(), "");
  EXPECT_EQ(stage.Open<Dialog>(), question);
  stage.Tap(*question, "_btnYes");
  EXPECT_EQ(stage.Page(), "GoOut yes");
}

TEST(CheckStamina, ARecheckThatPassesReleasesOnceSoTheNextHoldingRowWaits) {
  EventStage stage;
  stage.ads->next = Video::Failed;
  stage.Params().SetInt("Stamina", 0);
  stage.Start("CheckThenAsk");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnYes");
  Dialog* error = stage.WaitFor<Dialog>();
  ASSERT_NE(error, nullptr);
  stage.Params().SetInt("Stamina", 1);  // a point came back while the error was up
  stage.Tap(*error, "_btnNo");

  // The next row asks its own question and must wait for it.
  Dialog* question = stage.WaitFor<Dialog>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->TitleForTranscript(), "出门");
  stage.world.RunFrames(kHeldFrames);
  EXPECT_EQ(stage.Page(), "");
  stage.Tap(*question, "_btnYes");
  EXPECT_EQ(stage.Page(), "GoOut yes");
}

TEST(ShowRewardVideo, AWatchedVideoTakesArg2AndAFailedOneArg3AfterTheError) {
  for (Video video : {Video::Watched, Video::Failed, Video::Unavailable}) {
    SCOPED_TRACE(static_cast<int>(video));
    EventStage stage;
    stage.ads->next = video;
    stage.Start("Video");
    EXPECT_EQ(stage.Page(), "");
    if (video == Video::Watched) {
      stage.world.RunFrames(1);
      EXPECT_EQ(stage.Page(), "watched");
      EXPECT_EQ(stage.ads->videosShown, 1);
      continue;
    }
    Dialog* error = stage.WaitFor<Dialog>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->TitleForTranscript(), "广告错误");
    stage.world.RunFrames(kHeldFrames);
    EXPECT_EQ(stage.Page(), "");
    stage.Tap(*error, "_btnNo");
    EXPECT_EQ(stage.Page(), "not watched");
    EXPECT_EQ(stage.Params().GetInt("Stamina"), 6);  // the command pays nothing itself
  }
}

// Once the story has left the row, what its dialog still on screen answers leads nowhere.
// The dialog a row asked goes with the row: left open, its answer would reach nothing.
TEST(StaminaAndAdCommands, LeavingTheRowTakesItsDialogAway) {
  struct Case {
    const char* block;
    const char* title;
  };
  const Case cases[] = {
      {"Check3", "体力恢复"},
      {"Video", "广告错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EventStage stage;
    stage.ads->next = Video::Failed;
    stage.Params().SetInt("Stamina", 0);
    stage.Start(c.block);
    Dialog* dialog = stage.WaitFor<Dialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->TitleForTranscript(), c.title);
    engine::Handle<Dialog> shown(dialog);
    stage.ads->next = Video::Watched;
    stage.scenario->Player().StartAt("Watched");
    stage.world.RunFrames(kHeldFrames);
    EXPECT_FALSE(shown);
    EXPECT_EQ(stage.OpenDialogs(), 0u);
    EXPECT_EQ(stage.Page(), "watched");
    // Nor is a video played for a row that has gone: the one shown is the failed one of "Video".
    EXPECT_EQ(stage.ads->videosShown, std::string(c.block) == "Video" ? 1 : 0);
  }
}

TEST(ShowRewardVideo, WithAdvertsRemovedArg2IsTakenAtOnce) {
  EventStage stage;
  stage.RemoveAdverts();
  stage.Start("Video");
  EXPECT_EQ(stage.Page(), "watched");  // in the frame the row runs
  EXPECT_EQ(stage.ads->videosShown, 0);
}

TEST(ShowRewardVideo, WithAdvertsRemovedAndNoLabelTheStoryGoesOnAfterTheRow) {
  EventStage stage;
  stage.RemoveAdverts();
  stage.Start("VideoNoLabels");
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "after video");
}

TEST(ShowRewardVideo, TheTagIsReadWithItsDefaultAndChangesNothing) {
  EventStage stage;
  auto commandAt = [&](const char* label) {
    const auto row = stage.scenario->Player().GetScenario().FindLabel(label);
    return dynamic_cast<const ADV::CustomCommandShowRewardVideo*>(stage.scenario->Player().CommandAt(*row));
  };
  ASSERT_NE(commandAt("Video"), nullptr);
  EXPECT_EQ(commandAt("Video")->Tag(), "Default");
  EXPECT_EQ(commandAt("VideoTagged")->Tag(), "Bonus");
  EXPECT_EQ(commandAt("Video")->GetJumpLabels(), (std::vector<std::string>{"Watched", "NotWatched"}));
  stage.Start("VideoTagged");
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "watched");
}

TEST(ShowInterstitial, StartsTheAdvertAndHoldsOnlyUntilTheEndOfItsFrame) {
  for (bool initialised : {true, false}) {
    SCOPED_TRACE(initialised ? "initialised" : "not initialised");
    EventStage stage;
    if (initialised) GameAdManager::Instance()->Init();
    stage.Start("Inter");
    EXPECT_EQ(stage.ads->interstitialsShown, initialised ? 1 : 0);
    EXPECT_EQ(stage.Page(), "");
    stage.world.RunFrames(1);
    EXPECT_EQ(stage.Page(), "after interstitial");
  }
}

}  // namespace
