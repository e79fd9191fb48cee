#pragma once
// The provider used in the editor and wherever no advert network is chosen: every advert
// "succeeds" at once, so rewards can be played without a network.
#include "ads/StagehandAdTemplate.h"

namespace com::lumora::stagehand::plugin {

class StagehandAdPCStub : public StagehandAdTemplate {
  SN_COMPONENT(StagehandAdPCStub)
 public:
  void Init() override;
  void SetBannerListener(IStagehandAdBannerListener*) override {}
  void SetBannerLayout(int32_t, int32_t, int32_t) override {}
  void RequestBanner() override {}
  void RequestInterstitial() override {}
  void RequestReward() override {}
  bool IsVideoAdAvaliable() override { return true; }
  void ShowRewardAd(AdAction successCallback, AdAction failCallback) override;
  void ShowBanner() override {}
  void HideBanner() override {}
  void ShowInterstitial(AdAction successCallback, AdAction failCallback) override;
};

}  // namespace com::lumora::stagehand::plugin
