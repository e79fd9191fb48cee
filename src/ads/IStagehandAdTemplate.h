#pragma once
// The contract every advert provider fulfils, whatever network it drives.
#include <cstdint>
#include <functional>

namespace com::lumora::stagehand {

class IStagehandAdBannerListener;

// A caller's parameterless outcome action; an empty one is simply not called.
using AdAction = std::function<void()>;

class IStagehandAdTemplate {
 public:
  virtual ~IStagehandAdTemplate() = default;

  virtual void Init() = 0;
  // The listener must outlive the provider or be replaced by nullptr first.
  virtual void SetBannerListener(IStagehandAdBannerListener* listener) = 0;
  virtual void SetBannerLayout(int32_t gravity, int32_t width, int32_t height) = 0;
  virtual void RequestBanner() = 0;
  virtual void RequestInterstitial() = 0;
  virtual void RequestReward() = 0;
  virtual bool IsVideoAdAvaliable() = 0;
  virtual void ShowRewardAd(AdAction successCallback, AdAction failCallback) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

}  // namespace com::lumora::stagehand
