/*
 * Asks the ad layer for a banner or an interstitial, and does nothing when it has no instance.
 */
#include "game/AdManager.h"

#include "ads/GameAdManager.h"

namespace ADV {

void AdManager::OnStart() {
  if (auto* ads = GameAdManager::Instance()) ads->ShowBanner();
}

void AdManager::OnPause(bool paused) {
  if (paused || !CanShowInterstital) return;
  if (auto* ads = GameAdManager::Instance()) ads->ShowInterstitial();
}

}  // namespace ADV
