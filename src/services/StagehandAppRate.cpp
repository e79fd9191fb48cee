/*
 * Logs rating requests and the application's pause and focus changes, by platform. Init stores in
 * a shared static flag whether this is something other than Android or iOS, and the other static
 * methods read it. Until Init has run the flag is false, as on a device.
 */
#include "services/StagehandAppRate.h"

#include <string>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace com::lumora::stagehand {
namespace {
engine::RuntimePlatform Platform() {
  engine::Engine* engine = engine::Engine::Current();
  const engine::AppInfo* app = engine ? engine->Services().app : nullptr;
  // Without an engine or application data the platform counts as Desktop, so Init then sets
  // isPCEditor.
  return app ? app->platform : engine::RuntimePlatform::Desktop;
}
const char* Flag(bool value) { return value ? "True" : "False"; }
}  // namespace

void StagehandAppRate::Init() {
  const engine::RuntimePlatform platform = Platform();
  isPCEditor = platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::IPhonePlayer;
}

void StagehandAppRate::ShowRateApp() {
  if (isPCEditor) {
    engine::Log::Info("StagehandAppRate", "ShowRateApp: no rating dialog off the device");
    return;
  }
  if (Platform() == engine::RuntimePlatform::Android) engine::Log::Warning("Show RateApp");
}

void StagehandAppRate::AppGoesToBackground() {
  if (isPCEditor || Platform() == engine::RuntimePlatform::Android) engine::Log::Info("AppGoesToBackground");
}

void StagehandAppRate::LogState(const char* event) const {
  // Both flags are written whichever one changed: a first pause while focused gives
  // "OnApplicationPause  True  True".
  engine::Log::Warning(std::string(event) + "  " + Flag(paused_) + "  " + Flag(focused_));
}

void StagehandAppRate::OnPause(bool paused) {
  paused_ = paused;
  LogState("OnApplicationPause");
  AppGoesToBackground();
}

void StagehandAppRate::OnFocus(bool focused) {
  focused_ = focused;
  LogState("OnApplicationFocus");
  AppGoesToBackground();
}

}  // namespace com::lumora::stagehand
