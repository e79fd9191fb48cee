// The hub: the login bonus by elapsed time, tripled by a video, the first-login bonus, the
// one-second listening delay, a clock set back; Continue as the automatic save and the flags
// allow; Start, Back and the locked lists.
#include "game/StartSelectPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialogs/LoginDialog.h"
#include "game/MyExtentions.h"
#include "game/QuillUguiMainGame.h"
#include "game/QuillUguiTitle.h"
#include "game/ScreenWorld.h"
#include "story/View.h"

namespace game_test {
namespace {

using engine::DateTime;
using engine::TimeSpan;
using Scripts::UI::LoginDialog;

// Opens the game's hub on the full scenario engine and checks what it pays, stores and shows.
// Opening the hub compares the stored claim time with the world's clock and may bring up a bonus
// dialog, whose answer, perhaps after a scripted video, changes the money and the claim time.
// Tests therefore set the claim, money and video outcome before OpenHub, and close the hub before
// opening it again. The button tests start from a claim too recent to offer a bonus, then look at
// Continue, Start, Back and the locked lists.
class PlainView : public story::View {
  SN_COMPONENT(PlainView)
};

class StartSelectPanelTest : public ScreenWorld {
 protected:
  // Runs after the base has built the canvas and loaded the content. The hub gets its two
  // neighbouring screens before it is first opened, since its buttons lead to them. All three
  // screens end up closed, so what a test finds open was opened by that test.
  StartSelectPanelTest() {
    engine::SceneObject& canvas = *world.Engine().FindObject("Canvas");
    mainGame = canvas.CreateChild("MainGame").AddComponent<ADV::QuillUguiMainGame>();
    title = canvas.CreateChild("Title").AddComponent<ADV::QuillUguiTitle>();
    mainGame->Close();
    title->Close();
    engine::SceneObject* object =
        world.Resources().Instantiate(world.Resources().Load(ScreenTemplatePaths::StartSelectPanel), &canvas);
    hub = object->GetComponent<ADV::StartSelectPanel>();
    engine::SetFieldTarget(*hub, "mainGame", mainGame);
    engine::SetFieldTarget(*hub, "title", title);
    hub->Close();
    // Hidden on purpose, so a header seen after OpenHub was brought up by the hub.
    systemUi->ShowHeader(false);
    world.RunFrames(1);
  }

  // The last claim this long before now.
  void ClaimedAgo(TimeSpan ago) { Params().SetString("LoginBonusDateTime", (world.Clock().Now() - ago).ToText()); }
  // Clears the notification record first, so Scheduled101 counts from this opening onwards and not
  // from an earlier one.
  void OpenHub() {
    notifications.calls.clear();
    hub->Open();
    world.RunFrames(1);  // the first opening starts the hub: its buttons are wired then
  }
  LoginDialog* BonusDialog() { return WaitForDialog<LoginDialog>(); }
  void TapHub(std::string_view field) {
    dynamic_cast<engine::Button*>(engine::GetFieldTarget(*hub, field))->Click();
    world.RunFrames(1);
  }
  bool Interactable(std::string_view field) {
    return dynamic_cast<engine::Button*>(engine::GetFieldTarget(*hub, field))->Interactable();
  }
  // False when the field holds no image, and also when the image sits under a closed parent, so
  // the hub must be open for a meaningful answer.
  bool Shown(std::string_view field) {
    auto* image = dynamic_cast<engine::Image*>(engine::GetFieldTarget(*hub, field));
    return image && image->Owner().ActiveInHierarchy();
  }
  // Exactly one matching call: scheduling twice fails just as not scheduling does.
  bool Scheduled101() {
    return std::count(notifications.calls.begin(), notifications.calls.end(), "schedule 101 32400") == 1;
  }
  // Past the listening delay, presses the button; a Yes is followed by the video's answer.
  void Answer(LoginDialog& dialog, std::string_view button) {
    world.Advance(1.1);
    Press(dialog, button);
    world.RunFrames(3);
  }
  // A missing text gives "(none)", which makes the comparison fail with a readable value instead
  // of stopping the run.
  std::string Message(LoginDialog& dialog) {
    auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(dialog, "_txtMessage"));
    return text ? text->GetText() : "(none)";
  }

  ADV::QuillUguiMainGame* mainGame = nullptr;
  ADV::QuillUguiTitle* title = nullptr;
  ADV::StartSelectPanel* hub = nullptr;
};

TEST_F(StartSelectPanelTest, TheBonusGrowsWithTheMinutesSinceTheClaimUpToTheCap) {
  const DateTime now = DateTime::FromParts(2026, 12, 23, 10, 0, 0);
  // The values follow 2500 * minutes / 540 with the fraction dropped: 43 gives 199.07 and so 199,
  // 43.2 gives exactly 200, 44 gives 203.7 and so 203. 600 would give 2777 but is held at 2500. A
  // claim an hour ahead gives -277.8, cut towards zero to -277; there is no lower bound at 0.
  const std::pair<double, int> cases[] = {
      {0, 0}, {43, 199}, {43.2, 200}, {44, 203}, {270, 1250}, {540, 2500}, {600, 2500}, {-60, -277},
  };
  for (const auto& [minutes, coins] : cases)
    EXPECT_EQ(ADV::StartSelectPanel::LoginBounsMoney(now - TimeSpan::FromMinutes(minutes), now), coins) << minutes;
}

TEST_F(StartSelectPanelTest, BelowTwoHundredCoinsNoDialogIsShown) {
  // 43 minutes are worth 199 coins, one short of the 200 a dialog needs. The log line still
  // appears, which shows that the bonus was worked out and then withheld, not skipped.
  ClaimedAgo(TimeSpan::FromMinutes(43));
  Params().SetInt("Money", 50);
  OpenHub();
  world.RunFrames(5);
  EXPECT_EQ(NewestDialog(), nullptr);
  EXPECT_TRUE(world.Logged("Login Bonus!"));
  EXPECT_EQ(Params().GetInt("Money"), 50);
}

TEST_F(StartSelectPanelTest, TheBonusIsPaidPlainOrTripledByAWatchedVideo) {
  struct Case {
    double minutes;
    const char* button;
    Video video;
    int offered;
    int credited;
  };
  // The offered amount is what the message names; the credited one is the same for No and three
  // times as much for Yes, as in 3 * 203 = 609. The cap applies before tripling, so 600 minutes
  // pay 3 * 2500 = 7500.
  const Case cases[] = {
      {44, "_btnNo", Video::Watched, 203, 203},     {44, "_btnYes", Video::Watched, 203, 609},
      {540, "_btnNo", Video::Watched, 2500, 2500},  {600, "_btnYes", Video::Watched, 2500, 7500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << " minutes, " << c.button);
    Params().SetInt("Money", 1000);
    ClaimedAgo(TimeSpan::FromMinutes(c.minutes));
    ads->next = c.video;
    OpenHub();
    LoginDialog* dialog = BonusDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Message(*dialog), ADV::StartSelectPanel::BonusMessage(c.offered));
    Answer(*dialog, c.button);
    EXPECT_EQ(Params().GetInt("Money"), 1000 + c.credited);
    // Claimed when paid: the stamp is the moment of the credit, after the delay and the video.
    EXPECT_EQ(MyExtentions::ToDate(Params().GetString("LoginBonusDateTime")) <= world.Clock().Now(), true);
    // The claim set above lies at least 44 minutes back, so a stamp within the last two seconds
    // must have been written by this payment.
    EXPECT_GT(MyExtentions::ToDate(Params().GetString("LoginBonusDateTime")),
              world.Clock().Now() - TimeSpan::FromSeconds(2));
    EXPECT_TRUE(Scheduled101());
    EXPECT_EQ(adv->Sound().PlayingSeCount(), 1u);
    // The hub is closed and the sound left to finish before the next pass, which again expects
    // exactly one playing sound and a freshly opened hub.
    hub->Close();
    world.Advance(1.0);  // the coin sound ends
  }
  EXPECT_EQ(ADV::StartSelectPanel::BonusMessage(203), "已累积『203金币』\n要观看视频获得3倍奖励吗？");
}

TEST_F(StartSelectPanelTest, AFailedVideoShowsTheAdvertErrorAndKeepsTheBonusForLater) {
  Params().SetInt("Money", 1000);
  ClaimedAgo(TimeSpan::FromMinutes(100));
  // Kept as text, so the later comparison shows that the failed video did not touch the stamp at
  // all.
  const std::string claimed = Params().GetString("LoginBonusDateTime");
  ads->next = Video::Failed;
  OpenHub();
  LoginDialog* dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  Answer(*dialog, "_btnYes");
  const DialogTranscript* error = NewestDialog();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->TitleForTranscript(), "广告错误");
  EXPECT_EQ(Params().GetInt("Money"), 1000);
  EXPECT_EQ(Params().GetString("LoginBonusDateTime"), claimed);
  EXPECT_FALSE(Scheduled101());

  // The next opening offers the grown bonus again.
  hub->Close();
  // 100 minutes are worth 462 coins and 101 minutes 467, so the bound of 464 below separates the
  // grown offer from the first one.
  world.Advance(60);
  const int grown = ADV::StartSelectPanel::LoginBounsMoney(MyExtentions::ToDate(claimed), world.Clock().Now());
  EXPECT_GT(grown, 464);  // 101 minutes
  OpenHub();
  // The error dialog was never pressed away, and WaitForDialog stops at whatever is open, so the
  // bonus dialog is looked up by its type here.
  auto dialogs = world.Engine().FindComponentsOfType<LoginDialog>();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(Message(*dialogs.back()), ADV::StartSelectPanel::BonusMessage(grown));
}

TEST_F(StartSelectPanelTest, APressWithinTheFirstSecondClosesTheDialogUnheard) {
  Params().SetInt("Money", 1000);
  ClaimedAgo(TimeSpan::FromHours(10));
  const std::string claimed = Params().GetString("LoginBonusDateTime");
  OpenHub();
  LoginDialog* dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  // Half a second is inside the listening delay. The press still closes the dialog, but the money
  // and the claim stay as they were.
  world.Advance(0.5);
  Press(*dialog, "_btnNo");
  world.Advance(1.0);
  EXPECT_EQ(NewestDialog(), nullptr);
  EXPECT_EQ(Params().GetInt("Money"), 1000);
  EXPECT_EQ(Params().GetString("LoginBonusDateTime"), claimed);

  hub->Close();
  OpenHub();
  // Since nothing was claimed, the same bonus is offered again at the next opening.
  EXPECT_NE(BonusDialog(), nullptr);
}

TEST_F(StartSelectPanelTest, AClockSetBackOffersNothingUntilItIsFortyThreeMinutesPastTheClaimAgain) {
  // Subtracting a negative span puts the claim two hours after now. That makes -120 minutes, a
  // negative bonus far below the 200 needed for a dialog.
  ClaimedAgo(TimeSpan::FromHours(-2));  // stored two hours "ahead"
  OpenHub();
  world.RunFrames(5);
  EXPECT_EQ(NewestDialog(), nullptr);
  hub->Close();

  // Two hours reach the stored claim and 43.2 minutes more are worth exactly 200 coins, so this
  // also shows that 200 itself is enough. One coin takes about 13 seconds to accrue, so the few
  // frames run in between do not change the amount.
  world.Clock().Set(world.Clock().Now() + TimeSpan::FromHours(2) + TimeSpan::FromMinutes(43.2));
  OpenHub();
  LoginDialog* dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Message(*dialog), ADV::StartSelectPanel::BonusMessage(200));
}

TEST_F(StartSelectPanelTest, TheFirstLoginOffersTenThousandCoinsForAVideo) {
  // The year-one date is the sheet's own starting value and is what makes this a first login; the
  // rest of the test depends on it.
  ASSERT_EQ(Params().GetString("LoginBonusDateTime"), kNone);
  OpenHub();
  EXPECT_TRUE(world.Logged("First Login Bonus!!"));
  EXPECT_TRUE(Scheduled101());  // at once, whatever the answer
  LoginDialog* dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*dialog, "_firstObjects"))->ActiveSelf());
  Answer(*dialog, "_btnYes");
  // Paid as it stands: the first-login amount is not tripled by the video.
  EXPECT_EQ(Params().GetInt("Money"), 10000);
  EXPECT_EQ(Params().GetString("LoginBonusDateTime"), Now());

  // The accrual runs from the claim.
  hub->Close();
  world.Clock().Set(world.Clock().Now() + TimeSpan::FromMinutes(44));
  OpenHub();
  dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Message(*dialog), ADV::StartSelectPanel::BonusMessage(203));
}

TEST_F(StartSelectPanelTest, DecliningTheFirstLoginBonusPaysNothingAndStartsTheAccrual) {
  OpenHub();
  LoginDialog* dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  Answer(*dialog, "_btnNo");
  EXPECT_EQ(Params().GetInt("Money"), 0);
  // Declining still writes the claim time, so the first-login offer is used up and the ordinary
  // bonus starts to accrue from here.
  EXPECT_EQ(Params().GetString("LoginBonusDateTime"), Now());
  EXPECT_EQ(ads->videosShown, 0);
}

TEST_F(StartSelectPanelTest, AFailedFirstLoginVideoBringsTheFirstLoginDialogBack) {
  ads->next = Video::Unavailable;
  OpenHub();
  LoginDialog* dialog = BonusDialog();
  ASSERT_NE(dialog, nullptr);
  Answer(*dialog, "_btnYes");
  EXPECT_EQ(NewestDialog()->TitleForTranscript(), "广告错误");
  EXPECT_EQ(Params().GetInt("Money"), 0);
  // The claim keeps its starting value, and so the next opening is treated as a first login again.
  EXPECT_EQ(Params().GetString("LoginBonusDateTime"), kNone);
  hub->Close();
  OpenHub();
  EXPECT_TRUE(world.Logged("First Login Bonus!!"));
}

TEST_F(StartSelectPanelTest, AnUnreadableClaimIsReportedAndPaysNothing) {
  Params().SetString("LoginBonusDateTime", "yesterday");
  OpenHub();
  world.RunFrames(5);
  EXPECT_TRUE(world.Logged("\"LoginBonusDateTime\" \"yesterday\" is not a date-time"));
  EXPECT_EQ(NewestDialog(), nullptr);
  // The bad text is left in place rather than replaced by a default or by the current time.
  EXPECT_EQ(Params().GetString("LoginBonusDateTime"), "yesterday");
}

class HubButtonsTest : public StartSelectPanelTest {
 protected:
  // One minute is worth 4 coins, far below the 200 that would open a dialog over the buttons.
  HubButtonsTest() { ClaimedAgo(TimeSpan::FromMinutes(1)); }  // no bonus in the way
};

TEST_F(HubButtonsTest, ContinueNeedsAnAutomaticSaveAndIsOffWhenTheDatabaseFlagStandsAlone) {
  OpenHub();
  EXPECT_TRUE(systemUi->IsHeaderShown());
  EXPECT_FALSE(Interactable("_btnContinue"));
  hub->Close();

  adv->StartGame();
  // The story needs some frames before it has a page; the save below is taken once it does, and
  // the limit of 300 keeps a stuck start from hanging the test.
  for (int i = 0; i < 300 && !adv->CurrentPage(); ++i) world.RunFrames(1);
  ASSERT_TRUE(adv->Saves().WriteSave(story::SaveSlot::Auto()));
  struct Case {
    bool clear2, startClear, enabled;
  };
  // With a save present, Continue is off in one of the four combinations: CLEAR_flag2 set while
  // Start_Clear is not. Start_Clear alone changes nothing, and together with CLEAR_flag2 it brings
  // the button back.
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true},
                       Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "CLEAR_flag2 " << c.clear2 << ", Start_Clear " << c.startClear);
    Params().SetBool("CLEAR_flag2", c.clear2);
    Params().SetBool("Start_Clear", c.startClear);
    // The hub is reopened for each pair, because the flags are changed while it is closed and the
    // button is read after the opening.
    OpenHub();
    EXPECT_EQ(Interactable("_btnContinue"), c.enabled);
    hub->Close();
  }
}

TEST_F(HubButtonsTest, ContinueResumesTheAutomaticSaveInTheStoryScreen) {
  adv->StartGame();
  for (int i = 0; i < 300 && !adv->CurrentPage(); ++i) world.RunFrames(1);
  const story::Position where = adv->Player().CurrentPosition();
  ASSERT_TRUE(adv->Saves().WriteSave(story::SaveSlot::Auto()));
  // Ends the running story after its position is noted and saved, so the equal position found
  // later has to come from the loaded save.
  adv->EndScenario();
  OpenHub();
  TapHub("_btnContinue");
  EXPECT_FALSE(hub->IsOpen());
  EXPECT_TRUE(mainGame->IsOpen());
  world.RunFrames(2);
  EXPECT_TRUE(mainGame->IsInit());
  EXPECT_EQ(adv->Player().CurrentPosition(), where);
  EXPECT_TRUE(adv->MessageWindows().IsCurrent("MessageWindow"));
}

TEST_F(HubButtonsTest, ContinueWithoutASaveDoesNothingAndStartPlaysFromTheBeginning) {
  OpenHub();
  // A press on a disabled button does not arrive; the handler would refuse it as well.
  TapHub("_btnContinue");
  EXPECT_TRUE(hub->IsOpen());
  EXPECT_FALSE(mainGame->IsOpen());

  TapHub("_btnStart");
  EXPECT_FALSE(hub->IsOpen());
  EXPECT_TRUE(mainGame->IsOpen());
  // Opening the story screen is immediate, but it reports itself ready only after frames have run,
  // so the checks on the story wait for them.
  world.RunFrames(2);
  EXPECT_TRUE(mainGame->IsInit());
  EXPECT_FALSE(adv->IsEndScenario());
  EXPECT_EQ(adv->Player().CurrentPosition().label, "Demo");
}

TEST_F(HubButtonsTest, BackOpensTheTitle) {
  OpenHub();
  TapHub("_btnBack");
  EXPECT_FALSE(hub->IsOpen());
  EXPECT_TRUE(title->IsOpen());
}

TEST_F(HubButtonsTest, LockedListsShowTheirArtAndNotReleasedMessages) {
  // One list is unlocked and the other left at its default, so each picture is checked both shown
  // and hidden within a single opening.
  Params().SetBool("Catalog_flag", true);
  OpenHub();
  EXPECT_TRUE(Shown("_imgCatalog"));
  EXPECT_FALSE(Shown("_imgCatalogLock"));
  EXPECT_FALSE(Shown("_imgGallery"));
  EXPECT_TRUE(Shown("_imgGalleryLock"));

  TapHub("_btnGallery");
  Dialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DescribeForTranscript(),
            "Dialog [!] \"未解禁\" \"【条件提示】\\n最后的礼物\" buttons: No \"Close\" / \"关闭\"");
  Press(*dialog, "_btnNo");
  // The first message must be gone before the next tap, since WaitForDialog would otherwise return
  // it straight away as the newest open dialog.
  world.RunFrames(2);
  // Unlocked, but the catalogue's list is not in the game yet: its message stands in.
  TapHub("_btnCatalog");
  dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->TitleForTranscript(), "未解禁");
}

}  // namespace
}  // namespace game_test
