#pragma once
// The one entry through which the game asks for adverts: a banner, interstitials and rewarded
// videos, with the removed-adverts flag, an analytics event for every outcome and the remote
// advert configuration.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ads/IStagehandAdTemplate.h"
#include "engine/Routine.h"
#include "framework/Singleton.h"

// What the facade needs from the platform services; the world builder installs them.
// Missing pieces fall back to a log line and the tracker's default channel.
struct GameAdPlatformHooks {
  // The distribution channel id of the tracker manager.
  std::function<std::string()> channelId;
  // The native alert dialog.
  std::function<void(std::string_view title, std::string_view message)> showAlert;
};

// How a rewarded video ended.
enum class VideoOutcome { Watched, Failed };

class GameAdManager : public com::lumora::stagehand::SingletonComponent<GameAdManager> {
  SN_COMPONENT(GameAdManager)
 public:
  using AdAction = com::lumora::stagehand::AdAction;

  static constexpr std::string_view kAdRemoveKey = "sh_ad_remove";
  static constexpr std::string_view kAnalyticsEvent = "Ad_Analytics";

  // Gives back the hooks installed before, for the builder to put back.
  static GameAdPlatformHooks SetPlatformHooks(GameAdPlatformHooks hooks);

  // Reads the flag; unless adverts are removed, initialises the providers and requests adverts.
  void Init();
  void RequestAds();
  // Reads the flag again.
  bool IsAdRemoved();
  // Stores the flag and saves the store at once; a banner on screen stays until RemoveBanner.
  void SetAdRemove(bool removed);

  void ShowBanner();
  // Whatever the flags.
  void RemoveBanner();
  // Hides the banner from the next frame for seconds + 1 seconds of game time.
  void HideBannerForSeconds(int32_t seconds);
  void ShowInterstitial();
  // Ends in exactly one of the two actions once the provider reports; with adverts removed the
  // success action runs inside this call.
  void ShowVideo(AdAction tempSuccessAction, AdAction failAction);
  // The same for a routine: `co_await ads->ShowVideo()` gives the outcome (at once with adverts
  // removed).
  engine::AsyncOperation<VideoOutcome> ShowVideo();
  bool getRewardOK();

  // How often interstitials show, as the remote configuration last set it (5 until then).
  static int32_t InstCounter() { return mDefaultInstCounter; }
  void FetchAdConfig();

  // The remote rate as a number: decimal digits with an optional sign and white space around
  // them; anything else gives nothing.
  static std::optional<int32_t> ParseShowRate(std::string_view text);
  // Stores a fetched rate when it is above 0 (logged); the bundle and channel are for the log.
  static void ApplyShowRate(std::string_view rateText, std::string_view bundleId, std::string_view channelId);

  bool IsInit() const { return isInit; }

 private:
  engine::Routine HideBannerRoutine(int32_t seconds);
  static void SendAdEvent(std::string_view property);

  bool isInit = false;
  bool isAdRemoved = false;

  static inline int32_t mDefaultInstCounter = 5;
};
