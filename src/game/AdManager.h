#pragma once
// Starts the adverts of the scene: the banner when it starts, and an interstitial whenever the
// application comes back from a pause while the scene allows them.
#include "framework/Singleton.h"

namespace ADV {

class AdManager : public com::lumora::stagehand::SceneSingleton<AdManager> {
  SN_COMPONENT(AdManager)
 public:
  // Scene setting.
  bool CanShowInterstital = false;

  void OnStart() override;
  void OnPause(bool paused) override;
};

}  // namespace ADV
