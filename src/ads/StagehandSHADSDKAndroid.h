#pragma once
// The provider for the maker's own Android advert library. The library loads by itself; a
// rewarded video pays when the library reports the advert closed.
#include "ads/StagehandAdTemplate.h"

namespace com::lumora::stagehand::plugin {

class StagehandSHADSDKAndroid : public StagehandAdTemplate {
  SN_COMPONENT(StagehandSHADSDKAndroid)
 public:
  void Init() override;
  void SetBannerListener(IStagehandAdBannerListener*) override {}
  // Only the position reaches the library: 48 stays 48, anything else is the bottom.
  void SetBannerLayout(int32_t gravity, int32_t width, int32_t height) override;
  void RequestBanner() override {}
  void RequestInterstitial() override {}
  void RequestReward() override {}
  bool IsVideoAdAvaliable() override { return true; }
  void ShowRewardAd(AdAction successCallback, AdAction failCallback) override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial(AdAction successCallback, AdAction failCallback) override;

  // Reached by name when a full-screen advert starts and ends.
  void SEND_GAME_PAUSE();
  void SEND_GAME_LIVE();
  bool OnMessage(std::string_view method, std::string_view argument) override;

  bool IsInitialized() const { return m_bInitialized; }

 private:
  bool m_bInitialized = false;
};

}  // namespace com::lumora::stagehand::plugin
