// "ShowDialog" played through real scenario rows on the frame phases: every kind's answers, the
// names, the paid character event, the rewarded-video paths and the header around the day reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/CharaEventDialog.h"
#include "dialogs/EndPartDialog.h"
#include "dialogs/InputDialog.h"
#include "dialogs/ResetDialog.h"
#include "dialogs/ReviewDialog.h"
#include "game/Header.h"
#include "framework/PreferenceKeys.h"
#include "scenario/CustomCommandShowDialog.h"
#include "scenario/EventStage.h"

namespace {

using scenario_test::EventStage;
using Video = scenario_test::ScriptedAdProvider::Video;

// How long a held scenario is watched for a release that must not come.
constexpr int kHeldFrames = 30;

const ADV::CustomCommandShowDialog* CommandAfter(EventStage& stage, const std::string& label) {
  const auto row = stage.scenario->Player().GetScenario().FindLabel(label);
  if (!row) return nullptr;
  return dynamic_cast<const ADV::CustomCommandShowDialog*>(stage.scenario->Player().CommandAt(*row));
}

TEST(ShowDialog, LabelsAreReadAndReportedOnlyForTheAnswersAKindTakes) {
  EventStage stage;
  // StaminaMax and CoinEmpty name an unknown Yes label, InputName an unknown No label: unread, so
  // the scenario loads with no report but the one for the kind nobody knows.
  const auto& errors = stage.scenario->Player().LoadErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ("[Scenario]" + errors[0].LogText(), "[Scenario]events.tsv:98: unknown dialog kind 'NoSuchKind': not a "
                                                "built-in kind, and \"DialogTbl\" gives it no button caption");
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Name", {"Name_Yes"}},
      {"StaminaMax", {"StaminaMax_No"}},
      {"CoinEmpty", {"CoinEmpty_No"}},
      {"Reward", {"Reward_No"}},
      {"Byte", {"Byte_No"}},
      {"Review", {"Review_Yes", "Review_No"}},
      {"Reset", {"Reset_Yes", "Reset_No"}},
      {"EndPart", {"EndPart_Yes", "EndPart_No"}},
      {"Chara", {"Chara_Yes", "Chara_No"}},
      {"GoOut", {"GoOut_Yes", "GoOut_No"}},
  };
  for (const auto& [label, labels] : cases) {
    const auto* command = CommandAfter(stage, label);
    ASSERT_NE(command, nullptr) << label;
    EXPECT_EQ(command->GetJumpLabels(), labels) << label;
    EXPECT_EQ(command->GetExtraStepIds(nullptr), std::vector<std::string>{"WaitCustom"}) << label;
  }
}

struct AnswerCase {
  const char* block;
  const char* button;
  Video video;
  const char* page;
};

TEST(ShowDialog, EachKindHoldsTheStoryUntilItsAnswerTakesItsLabel) {
  const AnswerCase cases[] = {
      {"GoOut", "_btnYes", Video::Watched, "GoOut yes"},
      {"GoOut", "_btnNo", Video::Watched, "GoOut no"},
      {"Review", "_btnYes", Video::Watched, "Review yes"},
      {"Review", "_btnNo", Video::Watched, "Review no"},
      {"StaminaMax", "_btnNo", Video::Watched, "StaminaMax no"},
      {"CoinEmpty", "_btnNo", Video::Watched, "CoinEmpty no"},
      {"Reward", "_btnYes", Video::Watched, "Reward yes"},
      {"Reward", "_btnNo", Video::Watched, "Reward no"},
      {"Byte", "_btnYes", Video::Watched, "Byte yes"},
      {"Byte", "_btnNo", Video::Watched, "Byte no"},
      {"EndPart", "_btnYes", Video::Watched, "EndPart yes"},
      {"EndPart", "_btnNo", Video::Watched, "EndPart no"},
      {"Chara", "_btnNo", Video::Watched, "Chara no"},
      {"Reset", "_btnNo", Video::Watched, "Reset no"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.button);
    EventStage stage;
    stage.ads->next = c.video;
    stage.Start(c.block);
    auto* dialog = stage.WaitFor<engine::Component>();
    ASSERT_NE(dialog, nullptr);
    stage.world.RunFrames(kHeldFrames);
    EXPECT_EQ(stage.Page(), "");

    // The tap, the video's answer (when Yes asks for one) and the jump come in one frame.
    stage.Tap(*dialog, c.button);
    EXPECT_EQ(stage.Page(), c.page);
    const bool video = std::string(c.button) == "_btnYes" && std::string(c.block) != "GoOut" &&
                       std::string(c.block) != "Review";
    EXPECT_EQ(stage.ads->videosShown, video ? 1 : 0);
  }
}

TEST(ShowDialog, TableKindsShowTheirTableTextsAndOnlyTheButtonsTheyCaption) {
  const std::pair<const char*, const char*> cases[] = {
      {"GoOut", "Dialog [!] \"出门\" \"一起去祭典吗？\" buttons: Yes \"OK\" / \"一起去\", No \"Close\" / \"下次吧\""},
      {"StaminaMax", "Dialog [!] \"体力ＭＡＸ\" \"体力已满\" buttons: No \"Close\" / \"关闭\""},
      {"Byte", "Dialog [!] \"播放视频\" \"看视频打这份工？\" buttons: Yes \"Yes\" / \"观看\", No \"No\" / \"不看\""},
  };
  for (const auto& [block, shown] : cases) {
    EventStage stage;
    stage.Start(block);
    Dialog* dialog = stage.WaitFor<Dialog>();
    ASSERT_NE(dialog, nullptr) << block;
    EXPECT_EQ(dialog->DescribeForTranscript(), shown);
  }
}

TEST(ShowDialog, AButtonTheKindDoesNotHandleOnlyClosesItsDialog) {
  EventStage stage;
  // A table that captions the Yes of StaminaMax all the same.
  stage.Params().SetString("DialogTbl[StaminaMax].OK", "OK");
  stage.Start("StaminaMax");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(stage.Visible(*dialog, "_btnYes"));
  stage.Tap(*dialog, "_btnYes");
  stage.world.RunFrames(kHeldFrames);
  EXPECT_EQ(stage.OpenDialogs(), 0u);
  EXPECT_EQ(stage.Page(), "");
}

TEST(ShowDialog, InputNameWritesBothNamesAndTakesTheYesLabel) {
  EventStage stage;
  stage.Start("Name");
  auto* dialog = stage.WaitFor<Scripts::UI::InputDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(stage.Visible(*dialog, "_btnNo"));  // the table gives No no caption
  auto* first = dynamic_cast<engine::InputField*>(engine::GetFieldTarget(*dialog, "_inputField1"));
  auto* second = dynamic_cast<engine::InputField*>(engine::GetFieldTarget(*dialog, "_inputField2"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetTextFromUser("张");
  second->SetTextFromUser("三");
  stage.world.RunFrames(1);
  stage.Tap(*dialog, "_btnYes");

  EXPECT_EQ(stage.Params().GetString("last_name"), "张");
  EXPECT_EQ(stage.Params().GetString("first_name"), "三");
  EXPECT_EQ(stage.Params().GetString("player_name"), "张 三");
  EXPECT_EQ(stage.Page(), "Name yes");
}

TEST(ShowDialog, TheCharacterEventCostsFourThousandCoins) {
  EventStage stage;
  stage.Params().SetInt("Money", 4000);
  stage.Start("Chara");
  auto* dialog = stage.WaitFor<Scripts::UI::CharaEventDialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnYes");
  EXPECT_EQ(stage.Params().GetInt("Money"), 0);
  EXPECT_EQ(stage.Page(), "Chara yes");
}

TEST(ShowDialog, TooFewCoinsForTheCharacterEventLeadBackToItsDialog) {
  EventStage stage;
  stage.Params().SetInt("Money", 3999);
  stage.Start("Chara");
  auto* dialog = stage.WaitFor<Scripts::UI::CharaEventDialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnYes");

  Dialog* coins = stage.WaitFor<Dialog>();
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->TitleForTranscript(), "金币不足");
  EXPECT_EQ(stage.Params().GetInt("Money"), 3999);
  stage.Tap(*coins, "_btnNo");

  auto* again = stage.WaitFor<Scripts::UI::CharaEventDialog>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, dialog);
  stage.world.RunFrames(kHeldFrames);
  EXPECT_EQ(stage.Page(), "");
  stage.Tap(*again, "_btnNo");
  EXPECT_EQ(stage.Page(), "Chara no");
  EXPECT_EQ(stage.Params().GetInt("Money"), 3999);
}

TEST(ShowDialog, AFailedVideoShowsTheAdvertErrorWhoseCloseTakesTheNoLabel) {
  for (const char* block : {"EndPart", "Reward"}) {
    SCOPED_TRACE(block);
    EventStage stage;
    stage.ads->next = Video::Failed;
    stage.Start(block);
    auto* dialog = stage.WaitFor<engine::Component>();
    ASSERT_NE(dialog, nullptr);
    stage.Tap(*dialog, "_btnYes");
    Dialog* error = stage.WaitFor<Dialog>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->TitleForTranscript(), "广告错误");
    EXPECT_FALSE(stage.Visible(*error, "_btnYes"));
    stage.world.RunFrames(kHeldFrames);
    EXPECT_EQ(stage.Page(), "");
    stage.Tap(*error, "_btnNo");
    EXPECT_EQ(stage.Page(), std::string(block) + " no");
  }
}

TEST(ShowDialog, TheHeaderIsHiddenDuringTheDayResetAndShownOnEveryWayOut) {
  struct Case {
    const char* button;
    Video video;
    const char* page;
  };
  const Case cases[] = {
      {"_btnYes", Video::Watched, "Reset yes"},
      {"_btnYes", Video::Failed, "Reset no"},
      {"_btnNo", Video::Watched, "Reset no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page + std::string(c.video == Video::Failed ? " (failed video)" : ""));
    EventStage stage;
    stage.ads->next = c.video;
    engine::SceneObject* header = stage.Header();
    ASSERT_NE(header, nullptr);
    ::Header* bar = header->GetComponent<::Header>();
    ASSERT_NE(bar, nullptr);
    for (const char* field : {"_textMoney", "_textStaminaTime", "_imagesStaminaIcon[5]", "_spriteWeeks[6]", "_imageWeekly",
                              "_textDay", "_textLimitDay", "_buttonCalendar", "_buttonRecovery"})
      EXPECT_NE(engine::GetFieldTarget(*bar, field), nullptr) << field;
    ASSERT_TRUE(header->ActiveSelf());

    stage.Start("Reset");
    EXPECT_FALSE(header->ActiveSelf());
    auto* dialog = stage.WaitFor<Scripts::UI::ResetDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Owner().Parent(), stage.canvas);  // the layer's UI parent
    stage.Tap(*dialog, c.button);
    if (c.video == Video::Failed) {
      Dialog* error = stage.WaitFor<Dialog>();
      ASSERT_NE(error, nullptr);
      EXPECT_FALSE(header->ActiveSelf());
      stage.Tap(*error, "_btnNo");
    }
    EXPECT_EQ(stage.Page(), c.page);
    EXPECT_TRUE(header->ActiveSelf());
  }
}

TEST(ShowDialog, WithAdvertsRemovedAVideoChoiceTakesItsLabelAtOnce) {
  EventStage stage;
  stage.RemoveAdverts();
  stage.Start("Byte");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  stage.Tap(*dialog, "_btnYes");
  EXPECT_EQ(stage.Page(), "Byte yes");  // in the frame of the tap
  EXPECT_EQ(stage.ads->videosShown, 0);
}

TEST(ShowDialog, AReviewedPlayerIsNotAskedAndTheStoryGoesOnAfterTheRow) {
  EventStage stage;
  stage.world.Preferences().SetInt(PreferenceKeys::IsReviewedKey, 1);
  stage.Start("Review");
  EXPECT_EQ(stage.Page(), "");  // released at the end of the frame of the run
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "Review after");
  EXPECT_EQ(stage.OpenDialogs(), 0u);
}

// A kind that is neither built in nor in the table would open a dialog without buttons that
// holds the story for ever: it is reported at load (above) and the story goes on after the row.
TEST(ShowDialog, AnUnknownKindShowsNothingAndGoesOnAfterTheRow) {
  EventStage stage;
  stage.Start("Unknown");
  EXPECT_EQ(stage.OpenDialogs(), 0u);
  EXPECT_EQ(stage.Page(), "");  // released at the end of the frame of the run
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "Unknown after");
  EXPECT_EQ(stage.OpenDialogs(), 0u);
  EXPECT_TRUE(stage.world.Logged(
      "events.tsv:98: unknown dialog kind 'NoSuchKind' (\"DialogTbl\" gives it no button caption); going on after "
      "the row"));
}

// A built-in table kind whose table leaves every button that answers it without a caption.
TEST(ShowDialog, ATableKindWithoutAnAnsweringCaptionGoesOnAfterTheRow) {
  EventStage stage;
  stage.Params().SetString("DialogTbl[StaminaMax].NO", "");
  stage.Params().SetString("DialogTbl[StaminaMax].OK", "OK");  // shown, but it answers nothing
  stage.Start("StaminaMax");
  stage.world.RunFrames(1);
  EXPECT_EQ(stage.Page(), "StaminaMax after");
  EXPECT_EQ(stage.OpenDialogs(), 0u);
  EXPECT_TRUE(stage.world.Logged("no caption for a button that answers it; going on after the row"));
}

// The answers belong to the run of the row: once the story has left it, its dialog goes too,
// and no answer is kept for later.
TEST(ShowDialog, LeavingTheRowTakesItsDialogAway) {
  EventStage stage;
  stage.Start("GoOut");
  Dialog* dialog = stage.WaitFor<Dialog>();
  ASSERT_NE(dialog, nullptr);
  engine::Handle<Dialog> shown(dialog);
  stage.scenario->Player().StartAt("Declined");
  stage.world.RunFrames(kHeldFrames);
  EXPECT_FALSE(shown);
  EXPECT_EQ(stage.OpenDialogs(), 0u);
  EXPECT_EQ(stage.Page(), "declined");
  stage.Next();
  EXPECT_EQ(stage.Page(), "");
  EXPECT_TRUE(stage.scenario->Player().IsEnded());
}

}  // namespace
