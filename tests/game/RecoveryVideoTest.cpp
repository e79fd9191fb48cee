// The stamina recovery video: what a watched video pays, and what a failed one shows and reports.
#include <gtest/gtest.h>

#include <string>

#include "ads/GameAdManager.h"
#include "ads/StagehandAdMgr.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Fields.h"
#include "framework/XPlayerPrefs.h"
#include "game/GameManager.h"
#include "game/SystemWorld.h"
#include "scenario/ScriptedAdProvider.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace Others {
namespace {

using scenario_test::ScriptedAdProvider;
using Video = ScriptedAdProvider::Video;

// Runs GameManager::ShowRecoveryVideo against a scripted advert provider and reads the outcome
// from the parameter store, the open dialog and two callback counters. A test sets the stamina
// and, where it matters, the provider's next answer, calls Show, then runs frames so that the
// answer can arrive. A watched video changes the store and counts a completion. A failed one
// leaves the store alone and opens an error dialog, whose closing counts the failure. With adverts
// removed the provider is bypassed and no frame is needed.
const std::string kNone = "0001/01/01 00:00:00";

// The economy clock on the game's own sheet, a system-UI layer for the advert error and a
// scripted video provider.
class RecoveryVideoTest : public ::testing::Test {
 protected:
  RecoveryVideoTest() {
    world.App().platform = engine::RuntimePlatform::Editor;  // the stub provider serves videos
    world.Engine().Services().notifications = &notifications;
    InstallSystemServices(world.World(), {});
    com::lumora::stagehand::StagehandAdMgr::ResetConfig();
    EXPECT_TRUE(story::ParameterSheet::Load(SN_DEFAULT_CONTENT, params).Ok());
    RegisterDialogTemplates(world.Resources());
    testing_support::Spawn<story::SystemUi>(world.Engine(), "SystemUI");
    ads = com::lumora::stagehand::StagehandAdMgr::Instance()->Owner().AddComponent<ScriptedAdProvider>();
    auto* clock = testing_support::Spawn<GameManager>(world.Engine(), "GameManager");
    // The finder hands the clock the fixture's own params, so a test that writes stamina there
    // changes the very values the refill reads and writes.
    clock->SetScenarioEngineFinder([this] { return GameManager::ScenarioEngineView{&params, nullptr, false}; });
    world.RunFrames(1);
  }

  // Counters rather than flags, so a callback that fires twice shows up as 2.
  void Show() {
    GameManager::ShowRecoveryVideo([this] { ++completed; }, [this] { ++failed; });
  }
  // Waits at most five frames and stops as soon as something is open. The result is null when
  // nothing opened or the newest entry is not a Dialog, so callers assert on it before use. The
  // transcript hands out const pointers, while pressing a button needs a mutable dialog.
  Dialog* OpenDialog() {
    for (int i = 0; i < 5 && !DialogTranscript::NewestOpen(world.Engine()); ++i) world.RunFrames(1);
    return const_cast<Dialog*>(dynamic_cast<const Dialog*>(DialogTranscript::NewestOpen(world.Engine())));
  }
  void Tap(Dialog& dialog, std::string_view button) {
    auto* b = dynamic_cast<DialogButton*>(engine::GetFieldTarget(dialog, button));
    // A failed assertion here leaves Tap alone; the calling test carries on with its own checks.
    ASSERT_TRUE(b && b->Button());
    b->Button()->Click();
    world.RunFrames(1);
  }
  std::string Now() { return world.Clock().Now().ToText(); }

  testing_support::TestWorld world;
  scenario_test::NotificationRecord notifications;
  story::ParameterStore params;
  ScriptedAdProvider* ads = nullptr;
  int completed = 0;
  int failed = 0;
};

TEST_F(RecoveryVideoTest, AWatchedVideoAddsFourStaminaUpToSixAndRecordsTheTime) {
  // Pairs of stamina before and after. 1 + 4 = 5 and 0 + 4 = 4 stay below the cap, while 3 + 4 = 7
  // and 6 + 4 = 10 are both cut to 6.
  const std::pair<int, int> cases[] = {{3, 6}, {1, 5}, {6, 6}, {0, 4}};
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    params.SetInt("Stamina", before);
    // Put back on each pass, so the time checked below has to come from this video and not from
    // the pass before.
    params.SetString("StaminaRecoverVideoTime", kNone);
    completed = 0;
    Show();
    EXPECT_EQ(params.GetInt("Stamina"), before);  // the network answers later
    world.RunFrames(1);
    EXPECT_EQ(params.GetInt("Stamina"), after);
    EXPECT_EQ(params.GetString("StaminaRecoverVideoTime"), Now());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
  }
}

TEST_F(RecoveryVideoTest, TheStoredStaminaCountsNotThePublishedOne) {
  // Lets the clock publish the sheet's stamina first. The published 6 and the stored 1 then
  // differ: a refill based on 6 would end at 6, one based on the store ends at 1 + 4 = 5.
  world.Advance(0.2);
  ASSERT_EQ(GameManager::StaminaProperty().Value(), 6);
  params.SetInt("Stamina", 1);  // written, not yet polled
  Show();
  world.RunFrames(1);
  EXPECT_EQ(params.GetInt("Stamina"), 5);
}

TEST_F(RecoveryVideoTest, AFailedVideoShowsTheAdvertErrorAndReportsOnlyWhenItIsClosed) {
  ads->next = Video::Failed;
  params.SetInt("Stamina", 2);
  Show();
  Dialog* error = OpenDialog();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->DescribeForTranscript(),
            "Dialog [!] \"广告错误\" \"广告正在准备中，\\n请稍后再试\" buttons: No \"Close\" / \"关闭\"");
  // Half a dozen times longer than the dialog needs to open: the failure is held back for as long
  // as the message stays up.
  world.RunFrames(30);
  EXPECT_EQ(failed, 0);

  Tap(*error, "_btnNo");
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(params.GetInt("Stamina"), 2);
  EXPECT_EQ(params.GetString("StaminaRecoverVideoTime"), kNone);
}

TEST_F(RecoveryVideoTest, AFailedVideoWithoutCallbacksOnlyShowsTheMessage) {
  ads->next = Video::Unavailable;
  params.SetInt("Stamina", 2);
  // Called without callbacks, so closing the error must also work when there is nobody to report
  // to.
  GameManager::ShowRecoveryVideo();
  Dialog* error = OpenDialog();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->TitleForTranscript(), "广告错误");
  Tap(*error, "_btnNo");
  world.RunFrames(2);
  EXPECT_EQ(DialogTranscript::NewestOpen(world.Engine()), nullptr);
  EXPECT_EQ(params.GetInt("Stamina"), 2);
  EXPECT_EQ(params.GetString("StaminaRecoverVideoTime"), kNone);
}

TEST_F(RecoveryVideoTest, WithAdvertsRemovedTheRefillIsPaidInsideTheCall) {
  GameAdManager::Instance()->SetAdRemove(true);
  params.SetInt("Stamina", 1);
  Show();
  // No frame runs between Show and this check, so the payment must have happened before the call
  // returned.
  EXPECT_EQ(params.GetInt("Stamina"), 5);
  EXPECT_EQ(params.GetString("StaminaRecoverVideoTime"), Now());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(ads->videosShown, 0);
}

}  // namespace
}  // namespace Others
