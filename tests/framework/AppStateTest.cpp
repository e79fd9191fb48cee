/*
 * Checks how the game reacts to being paused, from the platform's side and from its own switch.
 * Platform pause and focus reports go through the engine to the SHAppState watcher, which runs the
 * actions bound to it by name. The game's switch in StagehandSystem stops the time scale and sends
 * events on the audio layer, where SoundPauseComponents silences its sources. The event hub and
 * the pause switch are static state shared by the tests, so the fixture resets both around each
 * test body.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Fields.h"
#include "framework/GameEventMgr.h"
#include "framework/SHAppState.h"
#include "framework/SoundPauseComponents.h"
#include "framework/StagehandSystem.h"
#include "support/TestWorld.h"

namespace {

using namespace com::lumora::stagehand;
using Layer = TEventLayer::LayerEnum;
using testing_support::Spawn;
using testing_support::TestWorld;

class AppTest : public ::testing::Test {
 protected:
  // The world member is already built when this body runs, and still exists while the destructor
  // body runs. The resume in the destructor therefore still has an engine to act on.
  AppTest() { GameEventMgr::Dispose(); }
  ~AppTest() override {
    // Listeners of the test body are gone before the pause switch is put back.
    GameEventMgr::Dispose();
    // A test may end while paused, and the switch outlives its world. Resuming sends LIVE_GAME,
    // which can bring a new hub into being, so the hub is disposed once more afterwards.
    StagehandSystem::SetGamePauseActive(false);
    GameEventMgr::Dispose();
  }
  TestWorld world;
};

// The watcher's reaction to the orders in which a platform reports pause and focus.
TEST_F(AppTest, BackgroundAndFocusEventsFollowThePlatformOrder) {
  // The table pins down one rule. Background actions run when the pause arrives while the focus is
  // still held, and focus actions run when the focus returns while the pause still lasts. In the
  // third case the pause gives b, the focus returning before the pause ends gives f, and the end
  // of the pause adds nothing.
  struct Case {
    const char* name;
    std::vector<std::pair<char, bool>> reports;  // 'p' pause, 'f' focus
    const char* runs;                            // b: background actions, f: focus actions
  } cases[] = {
      {"pause, then focus lost", {{'p', true}, {'f', false}}, "b"},
      {"focus lost, then pause", {{'f', false}, {'p', true}}, ""},
      {"focus back before the pause ends", {{'p', true}, {'f', false}, {'f', true}, {'p', false}}, "bf"},
      {"pause ends before the focus comes back", {{'p', true}, {'f', false}, {'p', false}, {'f', true}}, "b"},
      {"focus changes while running", {{'f', false}, {'f', true}}, ""},
  };
  for (const auto& c : cases) {
    // Pause and focus are remembered between reports, so each case gets its own hub and world.
    // Otherwise the final state of one case would be the starting state of the next.
    GameEventMgr::Dispose();
    TestWorld fresh;
    // Asked for after the fresh world is built, so that the watcher belongs to the engine that
    // sends the reports below.
    SHAppState* state = SHAppState::Instance();
    ASSERT_NE(state, nullptr);
    std::string runs;
    state->BindEvent_OnGameInBackgroud([&] { runs += 'b'; }, "probe");
    state->BindEvent_OnGameIsFocused([&] { runs += 'f'; }, "probe");
    for (auto [kind, value] : c.reports) {
      if (kind == 'p')
        fresh.Engine().SendPause(value);
      else
        fresh.Engine().SendFocus(value);
    }
    EXPECT_EQ(runs, c.runs) << c.name;
    // Each log line has to appear exactly when its actions are expected to run, so a case with no
    // expected actions also demands silence in the log.
    EXPECT_EQ(fresh.Logged("[SHAppState]应用切入到了后台"), std::string(c.runs).find('b') != std::string::npos)
        << c.name;
    EXPECT_EQ(fresh.Logged("[SHAppState]应用回到了前台"), std::string(c.runs).find('f') != std::string::npos)
        << c.name;
  }
}

TEST_F(AppTest, BindingsByName) {
  SHAppState* state = SHAppState::Instance();
  std::string runs;
  state->BindEvent_OnGameIsFocused([&] { runs += '1'; }, "TidalRec->OnGameRefocused");
  state->BindEvent_OnGameIsFocused([&] { runs += '2'; }, "TidalRec->OnGameRefocused");  // replaces
  // An empty action must not be called later: the focus run below passes over this name without
  // failing.
  state->BindEvent_OnGameIsFocused(nullptr, "empty");
  state->BindEvent_OnGameIsFocused([&] { runs += '3'; }, "other");
  state->BindEvent_OnGameInBackgroud([&] { runs += 'x'; }, "other");
  // An action that unbinds a later one: that one is not run.
  state->BindEvent_OnGameIsFocused([&] { runs += '4', state->UnBindEvent("last"); }, "unbinder");
  state->BindEvent_OnGameIsFocused([&] { runs += '5'; }, "last");

  // The handler is called directly, without the hub. Action 1 was replaced by 2 under the same
  // name, 3 follows, and 4 unbinds "last" before its turn, so 5 is missing and the result is
  // "234".
  state->OnGameIsFocused(0, {});
  EXPECT_EQ(runs, "234");

  // "other" is bound in both lists. One call removes 3 from the focus list and x from the
  // background list, which leaves 2 and 4 for the next run.
  state->UnBindEvent("other");
  EXPECT_EQ(state->BackgroundBindingCount(), 0u) << "unbinding takes the name from both lists";
  runs.clear();
  state->OnGameIsFocused(0, {});
  EXPECT_EQ(runs, "24");
}

TEST_F(AppTest, DestroyedWatcherLeavesTheHub) {
  SHAppState* state = SHAppState::Instance();
  int runs = 0;
  state->BindEvent_OnGameIsFocused([&] { ++runs; }, "probe");
  // The kernel layer starts at key 0, so the combined key of APP_ISFOCUS is its plain id, 1003.
  // FindListeners takes the combined key, not the id and layer.
  const int32_t focusKey = GameEventMgr::CombinedKey(1003, Layer::KERNEL_EVT);
  EXPECT_EQ(GameEventMgr::Instance().FindListeners(focusKey)->Count(), 1u);

  state->Owner().Destroy();
  world.RunFrames(1);
  // The key keeps its emptied list, which is why Count can be called on the result without a null
  // check.
  EXPECT_EQ(GameEventMgr::Instance().FindListeners(focusKey)->Count(), 0u);
  EXPECT_EQ(GameEventMgr::Instance().FindListeners(GameEventMgr::CombinedKey(1002, Layer::KERNEL_EVT))->Count(), 0u);
  GameEventMgr::Instance().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT);
  EXPECT_EQ(runs, 0);

  // Asking again after the destruction makes a new watcher. It starts without bindings, so callers
  // that still want their actions have to bind them again.
  SHAppState* again = SHAppState::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->FocusBindingCount(), 0u);
}

// Game time, the speed and the order of the pause events against the speed change.
TEST_F(AppTest, PauseStopsGameTimeAndResumeRestoresTheSpeed) {
  auto& engine = world.Engine();
  std::vector<std::pair<int32_t, double>> seen;  // key and the speed while the listener ran
  // Records the time scale at the moment of the call, which shows on which side of the speed
  // change each event is sent.
  OnEvent probe = [&](int32_t key, const EventArgs&) { seen.emplace_back(key, engine.TimeScale()); };
  ASSERT_TRUE(GameEventMgr::Instance().Subscribe(TGlobalEvents::PAUSE_GAME, probe, Layer::AUDIO_EVT));
  ASSERT_TRUE(GameEventMgr::Instance().Subscribe(TGlobalEvents::LIVE_GAME, probe, Layer::AUDIO_EVT));

  engine.SetTimeScale(0.5);
  world.Advance(1.0);
  const double gameBefore = engine.Time().time;
  const double unscaledBefore = engine.Time().unscaledTime;

  StagehandSystem::SetGamePauseActive(true);
  EXPECT_TRUE(StagehandSystem::IsGamePause());
  world.Advance(2.0);
  EXPECT_DOUBLE_EQ(engine.Time().time, gameBefore) << "game time stops";
  EXPECT_NEAR(engine.Time().unscaledTime - unscaledBefore, 2.0, 1e-9) << "frames go on";

  StagehandSystem::SetGamePauseActive(false);
  EXPECT_FALSE(StagehandSystem::IsGamePause());
  EXPECT_DOUBLE_EQ(engine.TimeScale(), 0.5);
  world.Advance(1.0);
  // The pause added nothing to the game time, so gameBefore still serves as the base: one second
  // at speed 0.5 gives 0.5.
  EXPECT_NEAR(engine.Time().time - gameBefore, 0.5, 1e-9);

  // The audio layer starts at 2 * 65536 = 131072, so the two keys are 132072 and 132073.
  const int32_t pauseKey = GameEventMgr::CombinedKey(1000, Layer::AUDIO_EVT);
  const int32_t liveKey = GameEventMgr::CombinedKey(1001, Layer::AUDIO_EVT);
  // Sound pauses before time stops; time runs again before sound goes on.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, double>>{{pauseKey, 0.5}, {liveKey, 0.5}}));
}

TEST_F(AppTest, RepeatedPauseKeepsTheSpeedFromBeforeTheFirst) {
  auto& engine = world.Engine();
  engine.SetTimeScale(1.0);
  StagehandSystem::SetGamePauseActive(true);
  // The scale is already 0 here. If this second call saved it as the speed to return to, the
  // resume would restore 0 and the game would stay stopped.
  StagehandSystem::SetGamePauseActive(true);
  EXPECT_DOUBLE_EQ(engine.TimeScale(), 0.0);
  StagehandSystem::SetGamePauseActive(false);
  EXPECT_DOUBLE_EQ(engine.TimeScale(), 1.0);
  const double before = engine.Time().time;
  world.Advance(1.0);
  EXPECT_NEAR(engine.Time().time - before, 1.0, 1e-9) << "the game is not left frozen";

  // A speed the game sets while paused is dropped by the resume: the speed from before the pause
  // comes back.
  StagehandSystem::SetGamePauseActive(true);
  engine.SetTimeScale(3.0);
  StagehandSystem::SetGamePauseActive(false);
  EXPECT_DOUBLE_EQ(engine.TimeScale(), 1.0);

  // A resume without a pause keeps the speed the game set since.
  engine.SetTimeScale(2.0);
  StagehandSystem::SetGamePauseActive(false);
  EXPECT_DOUBLE_EQ(engine.TimeScale(), 2.0);
}

TEST_F(AppTest, SoundPauseHoldsAndReleasesItsSources) {
  auto& scene = world.Engine().CreateObject("Sound");
  auto* music = scene.CreateChild("Music").AddComponent<engine::AudioSource>();
  auto* voice = scene.CreateChild("Voice").AddComponent<engine::AudioSource>();
  auto* gone = scene.CreateChild("Gone").AddComponent<engine::AudioSource>();
  auto* sparkle = scene.CreateChild("Sparkle").AddComponent<engine::ParticleSystem>();
  auto* idle = scene.CreateChild("Idle").AddComponent<engine::ParticleSystem>();
  music->SetPitch(1.5f);
  auto* pause = scene.AddComponent<SoundPauseComponents>();
  ASSERT_TRUE(engine::SetFieldTarget(*pause, "CAudiosources[0]", music));
  ASSERT_TRUE(engine::SetFieldTarget(*pause, "CAudiosources[2]", voice));  // [1] stays empty
  ASSERT_TRUE(engine::SetFieldTarget(*pause, "CAudiosources[3]", gone));
  ASSERT_TRUE(engine::SetFieldTarget(*pause, "CParticleSystems[0]", sparkle));
  ASSERT_TRUE(engine::SetFieldTarget(*pause, "CParticleSystems[1]", idle));
  world.RunFrames(1);
  sparkle->Play();
  idle->Stop();
  // Slot 3 of the component still refers to this source. Together with the empty slot 1, it makes
  // the pause walk past entries that have no live source.
  gone->Owner().Destroy();
  world.RunFrames(1);

  StagehandSystem::SetGamePauseActive(true);
  EXPECT_TRUE(world.Logged("SoundPauseEvents::SEND_GAME_PAUSE"));
  EXPECT_EQ(music->Pitch(), 0.0f);
  EXPECT_EQ(voice->Pitch(), 0.0f);
  EXPECT_TRUE(sparkle->IsPaused());

  StagehandSystem::SetGamePauseActive(false);
  EXPECT_TRUE(world.Logged("SoundPauseEvents::SEND_GAME_LIVE"));
  EXPECT_EQ(music->Pitch(), 1.0f) << "resume sets pitch 1, whatever it was";
  EXPECT_EQ(voice->Pitch(), 1.0f);
  EXPECT_TRUE(sparkle->IsPlaying());
  EXPECT_TRUE(idle->IsStopped()) << "an effect that was stopped stays stopped";

  // Destroyed, it leaves the hub.
  pause->Owner().Destroy();
  world.RunFrames(1);
  // Leaving the hub empties the list but keeps the key, so the pointer is expected to be set and
  // the count to be 0.
  const auto* wrap = GameEventMgr::Instance().FindListeners(GameEventMgr::CombinedKey(1000, Layer::AUDIO_EVT));
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(wrap->Count(), 0u);
}

TEST_F(AppTest, CleaningTheAudioLayerLeavesTheKernelLayer) {
  auto& object = world.Engine().CreateObject("Sound");
  auto* source = object.CreateChild("Music").AddComponent<engine::AudioSource>();
  auto* pause = object.AddComponent<SoundPauseComponents>();
  pause->CAudiosources.emplace_back(source);
  SHAppState* state = SHAppState::Instance();
  int focused = 0;
  state->BindEvent_OnGameIsFocused([&] { ++focused; }, "probe");

  GameEventMgr::Instance().CleanUp(Layer::AUDIO_EVT);
  StagehandSystem::SetGamePauseActive(true);
  // The pitch was not changed in this test, so 1 is the untouched starting value and not the
  // result of a resume.
  EXPECT_EQ(source->Pitch(), 1.0f) << "nobody listens on the audio layer any more";
  EXPECT_FALSE(world.Logged("SoundPauseEvents::SEND_GAME_PAUSE"));
  // The send reaches the watcher's kernel subscription directly, without any pause or focus report
  // from the engine.
  EXPECT_TRUE(GameEventMgr::Instance().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT));
  EXPECT_EQ(focused, 1);
}

TEST_F(AppTest, InitAllSystemRunsTheInstalledTrackerStart) {
  StagehandSystem::InitAllSystem();
  EXPECT_TRUE(world.Logged("[StagehandSystem]InitAllSystem: no tracker start installed (the world was built "
                           "without the system services); no tracker runs"));
  int starts = 0;
  // The previous start is returned, here an empty one. It has to be put back at the end, because
  // the new one refers to a local counter that dies with this test.
  auto before = StagehandSystem::SetTrackerStartup([&] { ++starts; });
  EXPECT_FALSE(before);
  StagehandSystem::InitAllSystem();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(StagehandSystem::SetTrackerStartup(before)) << "gives back the one it replaces";
}

}  // namespace
