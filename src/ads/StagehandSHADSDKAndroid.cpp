/*
 * Forwards advert calls to the static functions of SHADSDK and turns the library's messages into
 * pausing and resuming the game. The action pairs are moved on to the library and not kept here,
 * so their outcome is reported from there.
 */
#include "ads/StagehandSHADSDKAndroid.h"

#include <utility>

#include "ads/SHADSDK.h"
#include "framework/StagehandSystem.h"

namespace com::lumora::stagehand::plugin {

void StagehandSHADSDKAndroid::Init() {
  // The manager calls Init once per advert kind, so a component serving all three gets here three
  // times; only the first call reaches the library.
  if (m_bInitialized) return;
  m_bInitialized = true;
  SHADSDK::instance();
  SHADSDK::Initialize();
}

void StagehandSHADSDKAndroid::SetBannerLayout(int32_t gravity, int32_t, int32_t) {
  SHADSDK::SetBannerLayoutGravity(gravity == SHADBannerGravity::TOP ? SHADBannerGravity::TOP : SHADBannerGravity::BOTTOM);
}

void StagehandSHADSDKAndroid::ShowRewardAd(AdAction successCallback, AdAction failCallback) {
  SHADSDK::ShowVideoAd(std::move(successCallback), std::move(failCallback));
}

void StagehandSHADSDKAndroid::ShowBanner() { SHADSDK::ShowBannerAd(); }

void StagehandSHADSDKAndroid::HideBanner() { SHADSDK::HideBannerAd(); }

void StagehandSHADSDKAndroid::ShowInterstitial(AdAction successCallback, AdAction failCallback) {
  SHADSDK::ShowInterstitialAd(std::move(successCallback), std::move(failCallback));
}

void StagehandSHADSDKAndroid::SEND_GAME_PAUSE() { StagehandSystem::SetGamePauseActive(true); }

void StagehandSHADSDKAndroid::SEND_GAME_LIVE() { StagehandSystem::SetGamePauseActive(false); }

// True means the message was handled here. An unknown name returns false and leaves the pause
// state alone; the argument is not used.
bool StagehandSHADSDKAndroid::OnMessage(std::string_view method, std::string_view) {
  if (method == "SEND_GAME_PAUSE") {
    SEND_GAME_PAUSE();
    return true;
  }
  if (method == "SEND_GAME_LIVE") {
    SEND_GAME_LIVE();
    return true;
  }
  return false;
}

}  // namespace com::lumora::stagehand::plugin
