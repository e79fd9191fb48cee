// The start-up component: what it starts and in which order, the start counter with its cap,
// the rating hook on the 4th to 7th counted start, offline starts, the one instance, and the
// focus return that is logged once.
#include "game/TidalRec.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/GameAdManager.h"
#include "framework/PreferenceKeys.h"
#include "framework/SHAppState.h"
#include "framework/XPlayerPrefs.h"
#include "game/SystemWorld.h"
#include "services/StagehandAppRate.h"
#include "services/StagehandTrackerMgr.h"
#include "support/TestWorld.h"

namespace {

using com::lumora::stagehand::XPlayerPrefs;

// The start of the panel's log line, counted in place of the panel itself.
constexpr const char* kPanelLine = "[SimpleWebview]";

struct StartUp {
  // The platform is set before the services are installed and before the component starts, so both
  // see the same one.
  explicit StartUp(engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
    world.App().platform = platform;
    InstallSystemServices(world.World(), {});
  }
  // One frame is enough for the start-up itself; the counted start comes later, once a test
  // advances the clock.
  TidalRec& Start() {
    rec = testing_support::Spawn<TidalRec>(world.Engine(), "TidalRec");
    world.RunFrames(1);
    return *rec;
  }
  // The player leaves the game and comes back.
  void LeaveAndReturn() {
    // Pause and focus both change on the way out and back, yet one round must count as a single
    // return.
    world.Engine().SendPause(true);
    world.Engine().SendFocus(false);
    world.Engine().SendFocus(true);
    world.Engine().SendPause(false);
    world.RunFrames(1);
  }
  int Lines(std::string_view text) {
    int n = 0;
    // Each matching line adds 1, however often the text occurs in it.
    for (const auto& line : world.LogLines().Lines()) n += line.text.find(text) != std::string::npos;
    return n;
  }

  testing_support::TestWorld world;
  TidalRec* rec = nullptr;
};

TEST(TidalRecTest, StartsTheFrameworkTheSaveStoreTheWatcherAndTheAdverts) {
  StartUp s;
  TidalRec& rec = s.Start();
  EXPECT_EQ(TidalRec::Instance(), &rec);
  // Living in the persistent scene is what keeps the component through a change of scene.
  EXPECT_EQ(rec.Owner().GetScene(), &s.world.Engine().PersistentScene());
  EXPECT_NE(com::lumora::stagehand::StagehandTrackerMgr::Instance(), nullptr);
  EXPECT_TRUE(XPlayerPrefs::IsConfigured());
  EXPECT_FALSE(com::lumora::stagehand::StagehandAppRate::isPCEditor);
  auto* state = com::lumora::stagehand::SHAppState::Instance();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->FocusBindingCount(), 1u);
  ASSERT_NE(GameAdManager::Instance(), nullptr);
  EXPECT_TRUE(GameAdManager::Instance()->IsInit());
}

TEST(TidalRecTest, ASecondStartUpComponentRemovesItself) {
  StartUp s;
  TidalRec& first = s.Start();
  // A handle turns false when its object goes, so the removal can be checked; a plain pointer
  // would dangle after the frame.
  engine::Handle<engine::SceneObject> second(&s.world.Engine().CreateObject("TidalRec2"));
  second->AddComponent<TidalRec>();
  s.world.RunFrames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(TidalRec::Instance(), &first);
  // Still one binding: the second component must not have hooked itself up before it went, or each
  // return would be handled twice.
  EXPECT_EQ(com::lumora::stagehand::SHAppState::Instance()->FocusBindingCount(), 1u);
}

TEST(TidalRecTest, WithoutOneTheLookupSaysSo) {
  StartUp s;
  EXPECT_EQ(TidalRec::Instance(), nullptr);
  EXPECT_TRUE(s.world.Logged("TidalRecis nothing"));
}

TEST(TidalRecTest, NetworkedStartsAreCountedUpToAHundredAndRatedOnTheFourthToSeventh) {
  struct Case {
    int stored;
    int written;
    bool rated;
  };
  // The rating goes by the new count: 3 stored becomes 4 and is rated, 7 becomes 8 and is not. The
  // stored number stops at 100, so 99 gives 100, 100 stays, and 150 is brought down to 100.
  const Case cases[] = {{0, 1, false},  {2, 3, false},    {3, 4, true},     {6, 7, true},
                        {7, 8, false},  {99, 100, false}, {100, 100, false}, {150, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case gets a world of its own, so log lines and stored counts don't add up across the
    // table.
    StartUp s;
    XPlayerPrefs::SetInt(PreferenceKeys::AppStartTimes, c.stored);
    s.Start();
    // The counting is delayed by about two seconds: nothing has happened at 1.9, all of it at 2.1.
    s.world.Advance(1.9);
    EXPECT_EQ(XPlayerPrefs::GetInt(PreferenceKeys::AppStartTimes), c.stored);
    EXPECT_EQ(s.Lines(kPanelLine), 0);
    s.world.Advance(0.2);
    // The count in memory has no cap: with 100 stored it is 101, while 100 is logged and written.
    EXPECT_EQ(TidalRec::app_start_times, c.stored + 1);
    EXPECT_TRUE(s.world.Logged("app start times" + std::to_string(c.written)));
    EXPECT_EQ(s.Lines("Show RateApp"), c.rated ? 1 : 0);
    EXPECT_EQ(s.Lines(kPanelLine), 1);  // the cross-promotion panel was asked for
    // Saved at once: the file holds it.
    XPlayerPrefs::Init();
    EXPECT_EQ(XPlayerPrefs::GetInt(PreferenceKeys::AppStartTimes), c.written);
  }
}

TEST(TidalRecTest, AnOfflineStartIsNotCountedAndShowsNothing) {
  StartUp s;
  s.world.App().reachability = engine::NetworkReachability::NotReachable;
  // With 4 stored, a counted start would be the 5th and would be rated, so the silence below is
  // due to the missing network.
  XPlayerPrefs::SetInt(PreferenceKeys::AppStartTimes, 4);
  s.Start();
  // Well past the two seconds after which a networked start is counted.
  s.world.Advance(5);
  EXPECT_EQ(XPlayerPrefs::GetInt(PreferenceKeys::AppStartTimes), 4);
  EXPECT_EQ(s.Lines(kPanelLine), 0);
  EXPECT_EQ(s.Lines("Show RateApp"), 0);
  EXPECT_FALSE(s.world.Logged("app start times"));
}

TEST(TidalRecTest, OnlyTheSecondFocusReturnIsLogged) {
  StartUp s;
  TidalRec& rec = s.Start();
  s.LeaveAndReturn();
  // The first return is counted without a line. The second writes the line and sets the flag,
  // after which returns only add to the count.
  EXPECT_EQ(rec.Count(), 1);
  EXPECT_EQ(s.Lines("OnGameRefocused"), 0);
  s.LeaveAndReturn();
  EXPECT_EQ(s.Lines("OnGameRefocused"), 1);
  EXPECT_TRUE(rec.IsShownAd());
  s.LeaveAndReturn();
  s.LeaveAndReturn();
  EXPECT_EQ(rec.Count(), 4);
  EXPECT_EQ(s.Lines("OnGameRefocused"), 1);
}

TEST(TidalRecTest, InTheEditorFocusReturnsAreCountedButNeverLogged) {
  StartUp s(engine::RuntimePlatform::Editor);
  TidalRec& rec = s.Start();
  EXPECT_TRUE(com::lumora::stagehand::StagehandAppRate::isPCEditor);
  // Three returns go past the second one, which is where the line appears on Android.
  for (int i = 0; i < 3; ++i) s.LeaveAndReturn();
  EXPECT_EQ(rec.Count(), 3);
  EXPECT_EQ(s.Lines("OnGameRefocused"), 0);
}

}  // namespace
