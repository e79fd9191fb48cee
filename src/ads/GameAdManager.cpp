/*
 * Requests and shows banner, interstitial and rewarded adverts through the providers
 * StagehandAdMgr hands out, and fetches the interstitial count from the advert endpoint. Init must
 * come first: it reads the saved removal flag and, unless adverts are removed, sets isInit and
 * calls RequestAds. isAdRemoved is a cached copy of that saved flag, refreshed by IsAdRemoved and
 * SetAdRemove, and it stops requests and new showings. A provider may be null, so its pointer is
 * tested before use.
 */
#include "ads/GameAdManager.h"

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "ads/StagehandAdBannerGravity.h"
#include "ads/StagehandAdMgr.h"
#include "ads/TidalAdAdc.h"
#include "ads/WebAdInfo.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/XPlayerPrefs.h"
#include "engine/AnalyticsSdk.h"

using com::lumora::stagehand::StagehandAdBannerGravity;
using com::lumora::stagehand::StagehandAdMgr;
using com::lumora::stagehand::StagehandAdTemplate;
using com::lumora::stagehand::XPlayerPrefs;

namespace {

// A function-local static is built on first use, so hooks can be set during start-up whatever the
// order of static initialisation.
GameAdPlatformHooks& Hooks() {
  static GameAdPlatformHooks hooks;
  return hooks;
}

// The tracker contract's own default channel.
constexpr std::string_view kDefaultChannel = "tidal8";

// The range from tab to carriage return also covers newline, vertical tab and form feed. No locale
// is involved.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns null after logging when there is no manager; the three getters below pass that null on
// to their callers.
StagehandAdMgr* Providers() {
  StagehandAdMgr* manager = StagehandAdMgr::Instance();
  if (!manager) engine::Log::Error("GameAdManager", "no advert provider manager (no engine)");
  return manager;
}

StagehandAdTemplate* BannerProvider() {
  StagehandAdMgr* manager = Providers();
  return manager ? manager->GetBannerPlugin() : nullptr;
}

StagehandAdTemplate* InstProvider() {
  StagehandAdMgr* manager = Providers();
  return manager ? manager->GetInstPlugin() : nullptr;
}

StagehandAdTemplate* RewardProvider() {
  StagehandAdMgr* manager = Providers();
  return manager ? manager->GetRewardPlugin() : nullptr;
}

}  // namespace

// Returns the hooks that were in place, so a caller can put them back afterwards.
GameAdPlatformHooks GameAdManager::SetPlatformHooks(GameAdPlatformHooks hooks) {
  return std::exchange(Hooks(), std::move(hooks));
}

// All adverts share one event name; the property, set to 1, tells which outcome happened. Without
// an analytics SDK nothing is sent.
void GameAdManager::SendAdEvent(std::string_view property) {
  auto* sdk = com::lumora::stagehand::AnalyticsSdkProvider::Get();
  if (!sdk) return;
  sdk->TrackEvent(kAnalyticsEvent, {{std::string(property), com::lumora::stagehand::AnalyticsValue(int64_t{1})}});
}

void GameAdManager::Init() {
  // Only a stored 1 means removed; a missing key reads as 0.
  isAdRemoved = XPlayerPrefs::GetInt(kAdRemoveKey, 0) == 1;
  if (isAdRemoved) return;
  engine::Log::Info("GameAdManager init");
  // Has to be set before RequestAds below, which logs an error and returns while it is false.
  isInit = true;
  if (StagehandAdMgr* manager = Providers()) manager->Init();
  RequestAds();
}

void GameAdManager::RequestAds() {
  if (!isInit) {
    engine::Log::Error("GameAdManager is not init, return");
    return;
  }
  if (isAdRemoved) return;
  // The count arrives through a callback, so the advert requests below must not depend on it.
  FetchAdConfig();
  engine::Log::Info("GameAdManager RequestAds");
  if (StagehandAdTemplate* banner = BannerProvider()) {
    banner->SetBannerLayout(StagehandAdBannerGravity::BOTTOM, 320, 50);
    banner->RequestBanner();
  }
  if (StagehandAdTemplate* inst = InstProvider()) inst->RequestInterstitial();
  if (StagehandAdTemplate* reward = RewardProvider()) reward->RequestReward();
}

bool GameAdManager::IsAdRemoved() {
  isAdRemoved = XPlayerPrefs::GetInt(kAdRemoveKey, 0) == 1;
  return isAdRemoved;
}

void GameAdManager::SetAdRemove(bool removed) {
  XPlayerPrefs::SetInt(kAdRemoveKey, removed ? 1 : 0);
  // Saves at once, so the choice does not wait for some later save.
  XPlayerPrefs::Save();
  isAdRemoved = removed;
}

void GameAdManager::ShowBanner() {
  if (isAdRemoved) return;
  engine::Log::Info("GameAdManager", "Show Banner ad");
  if (StagehandAdTemplate* banner = BannerProvider()) banner->ShowBanner();
  SendAdEvent("ad_banner_show_success");
}

void GameAdManager::RemoveBanner() {
  if (StagehandAdTemplate* banner = BannerProvider()) banner->HideBanner();
}

void GameAdManager::HideBannerForSeconds(int32_t seconds) {
  if (isAdRemoved) return;
  engine::Log::Info("Hide Banner ad");
  StartRoutine(HideBannerRoutine(seconds));
}

// Hides the banner on the next frame and shows it again after the given seconds plus one more, so
// 5 keeps it hidden for about 6. The provider is looked up again after the waits instead of
// holding a pointer across them.
engine::Routine GameAdManager::HideBannerRoutine(int32_t seconds) {
  co_await engine::NextFrame{};
  if (StagehandAdTemplate* banner = BannerProvider()) banner->HideBanner();
  co_await engine::WaitSeconds{static_cast<double>(seconds)};
  co_await engine::WaitSeconds{1.0};
  if (StagehandAdTemplate* banner = BannerProvider()) banner->ShowBanner();
}

void GameAdManager::ShowInterstitial() {
  if (!isInit) {
    engine::Log::Info("GameAdManager is not init, return");
    return;
  }
  if (isAdRemoved) return;
  engine::Log::Info("Show Interstitial ad");
  if (StagehandAdTemplate* inst = InstProvider())
    inst->ShowInterstitial([] { SendAdEvent("ad_inst_show_success"); }, [] {});
}

// With adverts removed the success action runs at once, as if a video had been watched, so callers
// need no separate path for rewards. Otherwise the provider's callbacks decide, and if no video is
// ready the player is told and the fail action runs.
void GameAdManager::ShowVideo(AdAction tempSuccessAction, AdAction failAction) {
  if (isAdRemoved) {
    engine::Log::Info("video ad is removed, pass");
    if (tempSuccessAction) tempSuccessAction();
    if (engine::Screen* screen = GetEngine().Services().screen) screen->SetOrientation(engine::ScreenOrientation::Portrait);
    return;
  }
  engine::Log::Info("Show video ad");
  StagehandAdTemplate* reward = RewardProvider();
  if (reward && reward->IsVideoAdAvaliable()) {
    // The actions are moved into the callbacks because the video ends after this method may have
    // returned. Either action may be empty, hence the tests before the calls.
    reward->ShowRewardAd(
        [success = std::move(tempSuccessAction)] {
          SendAdEvent("ad_video_show_success");
          if (success) success();
        },
        [fail = std::move(failAction)] {
          SendAdEvent("ad_video_show_fail");
          if (fail) fail();
        });
    return;
  }
  // Reached when there is no provider or no video ready. No analytics event is sent here:
  // "ad_video_show_fail" is left to the provider's own failure callback.
  constexpr std::string_view kTitle = "网络错误";
  constexpr std::string_view kMessage = "暂时无法显示广告，请稍后重试";
  if (Hooks().showAlert)
    Hooks().showAlert(kTitle, kMessage);
  else
    engine::Log::Warning(kTitle, kMessage);
  if (failAction) failAction();
}

// Wraps the callback form: both callbacks hold a copy of the operation that is returned. It can
// already be complete on return, for instance as Watched when adverts are removed.
engine::AsyncOperation<VideoOutcome> GameAdManager::ShowVideo() {
  engine::AsyncOperation<VideoOutcome> outcome;
  ShowVideo([outcome] { outcome.Complete(VideoOutcome::Watched); },
            [outcome] { outcome.Complete(VideoOutcome::Failed); });
  return outcome;
}

bool GameAdManager::getRewardOK() {
  StagehandAdTemplate* reward = RewardProvider();
  return reward && reward->IsVideoAdAvaliable();
}

// Reads a whole decimal 32-bit number with optional surrounding white space and one sign. " +12 "
// gives 12, while "1 2", "12.5", "-" and empty text give nothing.
std::optional<int32_t> GameAdManager::ParseShowRate(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Allows one past the maximum, 2147483648, because with a minus sign it is the valid minimum;
    // the check after the sign is applied rejects it as a positive. Stopping here also keeps a
    // long run of digits from overflowing the 64-bit value.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return std::nullopt;
  return static_cast<int32_t>(value);
}

void GameAdManager::ApplyShowRate(std::string_view rateText, std::string_view bundleId, std::string_view channelId) {
  // Unreadable text counts as 0, and zero or less leaves the current counter unchanged.
  const int32_t count = ParseShowRate(rateText).value_or(0);
  if (count <= 0) return;
  engine::Log::Warning("FetchAdConfig", fmt::format(" fetch adc info, inst count :{}, bundleID:{}, channelID:{}", count,
                                                   bundleId, channelId));
  mDefaultInstCounter = count;
}

void GameAdManager::FetchAdConfig() {
  // Without an endpoint nothing is fetched, and mDefaultInstCounter keeps its value.
  if (!com::lumora::stagehand::webview::TidalAdAdc::IsConfigured(
          com::lumora::stagehand::webview::TidalAdAdc::AdEndpointBase())) {
    engine::Log::Warning("GameAdManager", "adverts are offline: no advert endpoint is configured");
    return;
  }
  std::string channelId;
  if (Hooks().channelId) {
    channelId = Hooks().channelId();
  } else {
    engine::Log::Warning("GameAdManager", "no tracker channel plugged in; using " + std::string(kDefaultChannel));
    channelId = std::string(kDefaultChannel);
  }
  const engine::AppInfo* app = GetEngine().Services().app;
  // With no app service, the identifier a default-constructed AppInfo carries is used.
  std::string bundleId = app ? app->packageIdentifier : engine::AppInfo{}.packageIdentifier;
  com::lumora::stagehand::webview::TidalAdAdc::FetchTidalAdcInfo(
      Scope(), bundleId, channelId,
      [bundleId, channelId](const com::lumora::stagehand::webview::WebAdInfo& info) {
        // The lambda holds its own copies of both identifiers, since the locals end before a late
        // answer. It does not capture this, so ApplyShowRate has to stay static.
        ApplyShowRate(info.cfg_show_rate, bundleId, channelId);
      },
      [](const std::string& error) { engine::Log::Error("FetchAdConfig", " ERROR " + error); });
}
