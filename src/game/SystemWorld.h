#pragma once
// The system's stage of the world builder, on top of the engine's: the analytics SDK and the
// AdMob plug-in the device layer provides, the save store on the private files directory, the
// tracker manager's start for the framework, and the advert facade's platform hooks. Everything
// is undone in reverse when the world goes. The host and the test worlds of the game use it.
#include "engine/World.h"

namespace com::lumora::stagehand {
class IAnalyticsSdk;
namespace plugin {
class IAdmobPlugin;
}
}  // namespace com::lumora::stagehand

// Device parts made by the caller and kept by the world before this stage; absent ones stay
// absent (the trackers then report nowhere, the AdMob provider serves nothing).
struct SystemParts {
  com::lumora::stagehand::IAnalyticsSdk* analytics = nullptr;
  com::lumora::stagehand::plugin::IAdmobPlugin* admob = nullptr;
};

void InstallSystemServices(engine::World& world, SystemParts parts);
