#pragma once
// The provider for AdMob: a banner view, single-use interstitials and the shared rewarded video,
// with up to five timed reloads after failed loads.
#include <memory>
#include <optional>
#include <string>

#include "engine/IAdmobPlugin.h"
#include "ads/StagehandAdTemplate.h"
#include "engine/Routine.h"

namespace com::lumora::stagehand::plugin {

class StagehandAdmobAd : public StagehandAdTemplate {
  SN_COMPONENT(StagehandAdmobAd)
 public:
  static constexpr int kReloadBudget = 5;
  static constexpr double kReloadDelaySeconds = 10.0;

  void Init() override;
  void SetBannerListener(IStagehandAdBannerListener* listener) override { stagehandAdBannerListener = listener; }
  void SetBannerLayout(int32_t gravity, int32_t width, int32_t height) override;
  void RequestBanner() override;
  void RequestInterstitial() override;
  void RequestReward() override;
  bool IsVideoAdAvaliable() override;
  void ShowRewardAd(AdAction successCallback, AdAction failCallback) override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial(AdAction successCallback, AdAction failCallback) override;

  // Reads the ids of the configuration: an empty or "0" id is absent, and without an app id
  // every kind is.
  void CheckAllID();

  bool IsInitialized() const { return mInitialized; }
  AdmobAdPosition BannerPosition() const { return baseGravity; }
  AdmobAdSize BannerSize() const { return baseAdSize; }
  bool HasBannerView() const { return static_cast<bool>(bannerView); }
  bool HasInterstitial() const { return static_cast<bool>(interstitialAd); }
  int RetryTimesLeft() const { return inst_retry_times; }

 private:
  // The configured id of that role ("admob.<role>"), or nothing when absent.
  static std::optional<std::string> ConfiguredId(std::string_view role);
  static IAdmobPlugin* Plugin();
  // Before Init the ids are unknown; an operation reached that early reads them first.
  void EnsureIdsChecked() {
    if (!idsChecked) CheckAllID();
  }

  void HandleOnBannerAdLoaded();
  void HandleOnBannerAdFailedToLoad(const std::string& message);
  void HandleOnBannerAdOpened();
  void HandleOnBannerAdClosed();
  void HandleOnInstAdLoaded();
  void HandleOnInstAdFailedToLoad(const std::string& message);
  void HandleOnInstAdOpened();
  void HandleOnInstAdClosed();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoClosed();

  // Handlers that do nothing once this provider is gone.
  AdmobAdHandlers Bind(void (StagehandAdmobAd::*loaded)(), void (StagehandAdmobAd::*failed)(const std::string&),
                       void (StagehandAdmobAd::*opening)(), void (StagehandAdmobAd::*closed)());
  // A reload is started only while the budget, less the reloads already waiting, lasts, so that
  // the five are a limit on all reloads together.
  bool CanStartReload() const { return inst_retry_times - pendingReloads > 0; }
  engine::Routine reloadInstAd();
  engine::Routine reloadVideoAd();

  std::shared_ptr<IAdmobBannerView> bannerView;
  std::shared_ptr<IAdmobInterstitial> interstitialAd;
  std::shared_ptr<IAdmobRewardedVideo> rewardBasedVideoAd;
  bool rewardHandlersAttached = false;

  bool mInitialized = false;
  bool idsChecked = false;
  bool bHasAppId = true;
  bool bHasBannerId = true;
  bool bHasInstId = true;
  bool bHasVideoId = true;
  std::string appId, bannerId, instId, videoId;

  IStagehandAdBannerListener* stagehandAdBannerListener = nullptr;
  AdmobAdPosition baseGravity = AdmobAdPosition::Bottom;
  AdmobAdSize baseAdSize = AdmobAdSize::Banner;
  bool isInstOpened = false;
  AdAction onVideoComplete, onVideoFail;
  AdAction onInstComplete, onInstFail;
  int inst_retry_times = kReloadBudget;
  int pendingReloads = 0;
};

}  // namespace com::lumora::stagehand::plugin
