// The header bar as the economy clock drives it: coins with the cap, stamina icons and "MAX", the
// day and weekday picture, and the recovery button's two dialogs.
#include "game/Header.h"

#include <gtest/gtest.h>

#include <string>

#include "game/ScreenWorld.h"

namespace game_test {
namespace {

// Tests write the parameters, call Poll() and then read the bar, since the values reach it through
// the poll. The helpers look up the bar's fields by name, so a renamed field in Header must be
// renamed here too.
class HeaderTest : public ScreenWorld {
 protected:
  Header& Bar() { return *header->GetComponent<Header>(); }
  // A field that is missing or is not a text gives "(no text)" instead of a crash, so the
  // comparison fails with a readable message.
  std::string Text(std::string_view field) {
    auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(Bar(), field));
    return text ? text->GetText() : "(no text)";
  }
  engine::Image* ImageField(const std::string& field) {
    return dynamic_cast<engine::Image*>(engine::GetFieldTarget(Bar(), field));
  }
  // There is no null check, so i must name an existing icon; the tests use 0 to 5.
  engine::Color Icon(int i) { return ImageField("_imagesStaminaIcon[" + std::to_string(i) + "]")->GetColor(); }
  // The raw pointer lets a test compare the identity of two sprites, not just how they look.
  const engine::Sprite* Weekly() { return ImageField("_imageWeekly")->GetSprite().get(); }
  const engine::Sprite* WeekSlot(int i) {
    return ImageField("_spriteWeeks[" + std::to_string(i) + "]")->GetSprite().get();
  }
  // The frame lets the click take effect. Callers still use WaitForDialog(), because the dialog
  // may need more frames.
  void PressRecovery() {
    dynamic_cast<engine::Button*>(engine::GetFieldTarget(Bar(), "_buttonRecovery"))->Click();
    world.RunFrames(1);
  }
};

TEST_F(HeaderTest, CoinsAreGroupedByThousandsCappedAndEmptyAtZero) {
  struct Case {
    int money;
    const char* text;
    int stored;
  };
  // The order matters: zero follows a filled text, so the bar has to clear it. The stored column
  // shows that the cap is written back to the parameter: 1234567 becomes 999999 there, not just on
  // screen.
  const Case cases[] = {
      {1234567, "999,999", 999999}, {0, "", 0},       {1000, "1,000", 1000},
      {999999, "999,999", 999999},  {12, "12", 12},   {1000000, "999,999", 999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    Params().SetInt("Money", c.money);
    Poll();
    EXPECT_EQ(Text("_textMoney"), c.text);
    EXPECT_EQ(Params().GetInt("Money"), c.stored);
  }
}

TEST_F(HeaderTest, StaminaIconsAreWhiteBelowTheValueAndGrayFromIt) {
  // The values go down and up, so icons must turn gray as well as light. With 4, icons 0 to 3 are
  // white and 4 and 5 gray; with 0 all six are gray.
  for (int stamina : {4, 0, 5, 1}) {
    SCOPED_TRACE(stamina);
    Params().SetInt("Stamina", stamina);
    Poll();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Icon(i), i < stamina ? Header::kIconOn : Header::kIconOff) << i;
    EXPECT_NE(Text("_textStaminaTime"), "MAX");
  }
}

TEST_F(HeaderTest, FullStaminaReadsMaxAndLightsEveryIcon) {
  Params().SetInt("Stamina", 5);
  Poll();
  // rfind with position 0 can match just at the start, so this is a prefix test and leaves the
  // rest of the text open.
  EXPECT_EQ(Text("_textStaminaTime").rfind("还差", 0), 0u) << Text("_textStaminaTime");
  Params().SetInt("Stamina", 6);
  Poll();
  EXPECT_EQ(Text("_textStaminaTime"), "MAX");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Icon(i), Header::kIconOn) << i;
}

TEST_F(HeaderTest, TheWeekdayPictureIsTheSlotOfItsLabelAndTheDayFollowsIt) {
  Params().SetInt("Day", 12);
  Params().SetString("Weekly", "TUE");
  Poll();
  // The slots are not in calendar order: TUE is slot 4 and THU is slot 2. The name check below
  // ties the slot to the right picture.
  EXPECT_EQ(Weekly(), WeekSlot(4));
  EXPECT_EQ(Weekly()->name, "Week_TUE");
  EXPECT_EQ(Text("_textDay"), "12");

  // A new day alone waits for the next weekday.
  Params().SetInt("Day", 13);
  Poll();
  EXPECT_EQ(Text("_textDay"), "12");
  // The weekday change brings the waiting day along, so one poll moves both the picture and the 12
  // to 13.
  Params().SetString("Weekly", "THU");
  Poll();
  EXPECT_EQ(Weekly(), WeekSlot(2));
  EXPECT_EQ(Text("_textDay"), "13");

  // Not one of the labels: the clock drops it and the bar keeps its weekday.
  Params().SetString("Weekly", "Sun");
  Poll();
  EXPECT_EQ(Weekly(), WeekSlot(2));
}

TEST_F(HeaderTest, AHiddenBarFollowsThePublishedValues) {
  Poll();
  header->SetActive(false);
  Params().SetInt("Money", 2500);
  Poll();
  EXPECT_EQ(Text("_textMoney"), "2,500");
}

TEST_F(HeaderTest, AtFullStaminaTheRecoveryButtonOnlySaysSo) {
  // Stamina is not set here: the test relies on the starting value being full.
  Poll();
  PressRecovery();
  Dialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DescribeForTranscript(),
            "Dialog [!] \"体力ＭＡＸ\" \"体力已达最大值\" buttons: No \"Close\" / \"关闭\"");
  Press(*dialog, "_btnNo");
  world.RunFrames(2);
  EXPECT_EQ(NewestDialog(), nullptr);
  EXPECT_EQ(ads->videosShown, 0);
}

TEST_F(HeaderTest, BelowFullTheRecoveryButtonOffersTheVideo) {
  Params().SetInt("Stamina", 1);
  Poll();
  PressRecovery();
  Dialog* offer = WaitForDialog();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->TitleForTranscript(), "体力恢复");
  Press(*offer, "_btnYes");
  world.RunFrames(2);
  EXPECT_EQ(ads->videosShown, 1);
  // Stamina goes from 1 to 5, one short of full, so after the next poll icon 4 is lit and icon 5
  // stays gray.
  EXPECT_EQ(Params().GetInt("Stamina"), 5);
  Poll();
  EXPECT_EQ(Icon(4), Header::kIconOn);
  EXPECT_EQ(Icon(5), Header::kIconOff);
}

TEST_F(HeaderTest, AFailedRecoveryVideoShowsTheAdvertErrorAndChangesNothing) {
  Params().SetInt("Stamina", 5);
  Poll();
  // The outcome has to be chosen before the offer is accepted, because accepting it plays the
  // video.
  ads->next = Video::Failed;
  PressRecovery();
  Dialog* offer = WaitForDialog();
  ASSERT_NE(offer, nullptr);
  Press(*offer, "_btnYes");
  world.RunFrames(3);
  const DialogTranscript* error = NewestDialog();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->TitleForTranscript(), "广告错误");
  EXPECT_EQ(Params().GetInt("Stamina"), 5);
  EXPECT_EQ(Params().GetString("StaminaRecoverVideoTime"), kNone);
}


}  // namespace
}  // namespace game_test
