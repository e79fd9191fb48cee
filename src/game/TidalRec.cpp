/*
 * Runs the start-up of a game run from one surviving component. OnCreate settles which instance
 * stays, starts the framework, then launches the start-counting routine and binds the focus
 * watcher. The routine waits, counts the start in the save store and on the way opens the
 * promotion panel and, for some counts, the rating hook. The per-run count sits in a static, while
 * focus returns are counted on the instance.
 */
#include "game/TidalRec.h"

#include <algorithm>
#include <string>

#include "ads/GameAdManager.h"
#include "ads/SimpleWebview.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/PreferenceKeys.h"
#include "framework/SHAppState.h"
#include "framework/StagehandSystem.h"
#include "framework/XPlayerPrefs.h"
#include "game/GameConsts.h"
#include "services/StagehandAppRate.h"
#include "services/StagehandTrackerMgr.h"

namespace {
constexpr const char* kFocusBinding = "TidalRec->OnGameRefocused";

const engine::AppInfo* AppOf(engine::Engine& engine) { return engine.Services().app; }
}  // namespace

TidalRec* TidalRec::Instance() {
  if (TidalRec* cached = _rec.Get()) return cached;
  engine::Engine* engine = engine::Engine::Current();
  TidalRec* found = engine ? engine->FindComponentOfType<TidalRec>(engine::Inactive::Include) : nullptr;
  if (!found) {
    engine::Log::Error(std::string(StaticTypeName()) + "is nothing");
    return nullptr;
  }
  _rec = engine::Handle<TidalRec>(found);
  return found;
}

void TidalRec::OnCreate() {
  using namespace com::lumora::stagehand;
  // The oldest one found is the one of the run.
  if (Instance() != this) {
    // Returns before the framework calls below, so a second copy does not run the start-up again.
    Owner().Destroy();
    return;
  }
  GetEngine().KeepAcrossScenes(Owner());
  StagehandSystem::InitAllSystem();
  if (XPlayerPrefs::IsConfigured()) XPlayerPrefs::Init();
  else engine::Log::Error("TidalRec", "the save store is not configured; the starts are not counted");
  StagehandAppRate::Init();
  StartRoutine(TryRateStars());
  if (SHAppState* state = SHAppState::Instance()) {
    state->Initialize();
    // Guarded by the component's scope, since the callback captures this.
    state->BindEvent_OnGameIsFocused(Scope().Guard([this] { OnGameRefocused(); }), kFocusBinding);
  }
  if (GameAdManager* adverts = GameAdManager::Instance()) adverts->Init();
}

engine::Routine TidalRec::TryRateStars() {
  const engine::AppInfo* app = AppOf(GetEngine());
  // Offline starts are not counted, and nothing follows them.
  if (!app || app->reachability == engine::NetworkReachability::NotReachable) co_return;
  co_await engine::WaitSeconds{kStartDelaySeconds};
  using com::lumora::stagehand::XPlayerPrefs;
  if (!XPlayerPrefs::IsConfigured()) co_return;
  // Read only after the wait and the store check, so a start cut short within the two seconds
  // leaves the stored count as it was.
  const int32_t times = XPlayerPrefs::GetInt(PreferenceKeys::AppStartTimes, 0) + 1;
  app_start_times = times;
  ShowTidalAd();
  // With 3 stored this is start 4 and the hook runs; with 7 stored it is start 8 and it does not.
  if (times > 3 && times <= 7) com::lumora::stagehand::StagehandAppRate::ShowRateApp();
  // Only the stored number is capped: with 100 stored, app_start_times becomes 101 while 100 is
  // written back.
  const int32_t kept = std::min(times, kMaxAppStartTimes);
  XPlayerPrefs::SetInt(PreferenceKeys::AppStartTimes, kept);
  XPlayerPrefs::Save();
  engine::Log::Info("app start times" + std::to_string(kept));
}

void TidalRec::ShowTidalAd() {
  auto* trackers = com::lumora::stagehand::StagehandTrackerMgr::Instance();
  engine::Engine* engine = engine::Engine::Current();
  const engine::AppInfo* app = engine ? AppOf(*engine) : nullptr;
  com::lumora::stagehand::webview::SimpleWebview::ShowWebviewInformation(
      GameConsts::BUNDLE_ID(), trackers ? trackers->GetChannelID() : std::string(),
      app ? app->platform : engine::RuntimePlatform::Desktop, [] {});
}

void TidalRec::OnGameRefocused() {
  ++count;
  const engine::AppInfo* app = AppOf(GetEngine());
  const bool editor = app && app->platform == engine::RuntimePlatform::Editor;
  // In the editor the flag stays false however high the count goes.
  if (count >= 2 && !isShownAd && !editor) {
    engine::Log::Info("OnGameRefocused");
    isShownAd = true;
  }
}
