#include "framework/StagehandSystem.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/GameEventMgr.h"

namespace com::lumora::stagehand {

namespace {
std::function<void()>& TrackerStartup() {
  static std::function<void()> startup;
  return startup;
}
}  // namespace

std::function<void()> StagehandSystem::SetTrackerStartup(std::function<void()> startup) {
  return std::exchange(TrackerStartup(), std::move(startup));
}

void StagehandSystem::InitAllSystem() {
  if (auto& startup = TrackerStartup()) {
    startup();
    return;
  }
  engine::Log::Warning(
      "StagehandSystem", "InitAllSystem: no tracker start installed (the world was built without the system "
      "services); no tracker runs");
}

void StagehandSystem::SetGamePauseActive(bool pause) {
  engine::Engine* engine = engine::Engine::Current();
  if (pause) {
    const bool wasPaused = isGamePause;
    isGamePause = true;
    GameEventMgr::Instance().Send(TGlobalEvents::PAUSE_GAME, TEventLayer::LayerEnum::AUDIO_EVT, {});
    if (!engine) return;
    // A second pause before the resume keeps the speed from before the first one; saving the
    // stopped speed would leave the game frozen after the resume.
    if (!wasPaused) timeScale = engine->TimeScale();
    engine->SetTimeScale(0.0);
    return;
  }
  const bool wasPaused = isGamePause;
  isGamePause = false;
  // A resume without a pause leaves the speed the game set alone.
  if (engine && wasPaused) engine->SetTimeScale(timeScale);
  GameEventMgr::Instance().Send(TGlobalEvents::LIVE_GAME, TEventLayer::LayerEnum::AUDIO_EVT, {});
}

}  // namespace com::lumora::stagehand
