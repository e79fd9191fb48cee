#include "game/SystemWorld.h"

#include "ads/GameAdManager.h"
#include "ads/StagehandAdMgr.h"
#include "engine/AnalyticsSdk.h"
#include "engine/IAdmobPlugin.h"
#include "framework/GameEventMgr.h"
#include "framework/StagehandSystem.h"
#include "framework/XPlayerPrefs.h"
#include "framework/XPlayerPrefsAppListener.h"
#include "services/SHCoreUtils.h"
#include "services/StagehandTrackerMgr.h"

void InstallSystemServices(engine::World& world, SystemParts parts) {
  using namespace com::lumora::stagehand;
  // A world that ends during a full-screen advert leaves the next one running; the hub and the
  // advert configuration are made anew by the next world.
  world.AtTeardown([] {
    if (StagehandSystem::IsGamePause()) StagehandSystem::SetGamePauseActive(false);
    StagehandAdMgr::ResetConfig();
    GameEventMgr::Dispose();
  });
  if (parts.analytics) world.Provide<IAnalyticsSdk>(*parts.analytics);
  if (parts.admob) world.Provide<plugin::IAdmobPlugin>(*parts.admob);

  // The save store, with its listener saving on pause and quit.
  XPlayerPrefs::Configure(
      {world.App().privateFilesPath, &world.Preferences(), [] { XPlayerPrefsAppListener::Instance(); }});
  world.AtTeardown([] { XPlayerPrefs::Reset(); });
  XPlayerPrefs::Init();

  // Named here, so that no build that starts the framework loses the trackers to the linker.
  auto trackers = StagehandSystem::SetTrackerStartup(&StagehandTrackerMgr::StartTrackers);
  world.AtTeardown([trackers = std::move(trackers)] { StagehandSystem::SetTrackerStartup(trackers); });

  auto hooks = GameAdManager::SetPlatformHooks(
      {[] {
         auto* manager = StagehandTrackerMgr::Instance();
         return manager ? manager->GetChannelID() : std::string();
       },
       [](std::string_view title, std::string_view message) { SHCoreUtils::ShowAlertDialog(title, message); }});
  world.AtTeardown([hooks = std::move(hooks)] { GameAdManager::SetPlatformHooks(hooks); });
}
