/*
 * Drives banners, interstitials and rewarded videos through the AdMob plug-in interface. The
 * configured ids gate requests and shows: a kind without an id is not requested, and showing it
 * runs the fail action where there is one. A request obtains the plug-in's object, attaches
 * handlers made by Bind and, except for the banner, starts the load. Events come back to the
 * Handle methods, which run the stored actions and ask for the next advert. Failed interstitial
 * and video loads start delayed reloads that draw on one common budget.
 */
#include "ads/StagehandAdmobAd.h"

#include <utility>

#include "ads/IStagehandAdBannerListener.h"
#include "ads/StagehandAdBannerGravity.h"
#include "ads/StagehandAdMgr.h"
#include "engine/Log.h"

namespace com::lumora::stagehand::plugin {

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Runs a copy: the action may show the next advert, which stores a new one.
void Run(const AdAction& action) {
  if (!action) return;
  AdAction copy = action;
  copy();
}
}  // namespace

// The plug-in is asked for at each use and not kept, so each caller has to allow for null.
IAdmobPlugin* StagehandAdmobAd::Plugin() {
  IAdmobPlugin* plugin = AdmobPluginProvider::Get();
  if (!plugin) engine::Log::Warning("StagehandAdmobAd", "no AdMob plug-in on this device");
  return plugin;
}

std::optional<std::string> StagehandAdmobAd::ConfiguredId(std::string_view role) {
  const ScriptableSHADConfig* config = StagehandAdMgr::GetConfig();
  if (!config) return std::nullopt;
  auto id = config->GetAdConfigureID("admob." + std::string(role));
  if (!id || id->empty() || *id == "0") return std::nullopt;
  return id;
}

void StagehandAdmobAd::CheckAllID() {
  // Set before the early return too, so that EnsureIdsChecked does not read the ids again when the
  // app id is missing.
  idsChecked = true;
  auto app = ConfiguredId("appid");
  if (!app) {
    bHasAppId = bHasBannerId = bHasInstId = bHasVideoId = false;
    return;
  }
  appId = *app;
  // The flags start out true, so a found id only needs storing; a missing one lowers its flag and
  // leaves the text as it was.
  auto take = [](std::optional<std::string> id, bool& flag, std::string& out) {
    if (id)
      out = std::move(*id);
    else
      flag = false;
  };
  take(ConfiguredId("banner"), bHasBannerId, bannerId);
  take(ConfiguredId("inst"), bHasInstId, instId);
  take(ConfiguredId("video"), bHasVideoId, videoId);
}

void StagehandAdmobAd::Init() {
  CheckAllID();
  if (!bHasAppId) return;
  engine::Log::Info("StagehandAdmobAd::Init()");
  // Records that an app id was found and does not depend on the plug-in being there. ShowRewardAd
  // requires it; the banner and interstitial calls go by their id flags alone.
  mInitialized = true;
  if (IAdmobPlugin* plugin = Plugin()) plugin->Initialize(appId);
}

// Values that match nothing leave the earlier choice standing. 87, 320, 50 gives Bottom and
// SmartBanner; 48, 320, 250 gives Top and MediumRectangle; 48, 300, 250 moves the banner to the
// top but keeps the size. The result is read only when a view is created, so an existing view
// keeps its layout until HideBanner drops it.
void StagehandAdmobAd::SetBannerLayout(int32_t gravity, int32_t width, int32_t height) {
  if (gravity == StagehandAdBannerGravity::BOTTOM) baseGravity = AdmobAdPosition::Bottom;
  if (gravity == StagehandAdBannerGravity::TOP) baseGravity = AdmobAdPosition::Top;
  if (width != 320) return;
  if (height == 50 || height == 90 || height == 100) baseAdSize = AdmobAdSize::SmartBanner;
  if (height == 250) baseAdSize = AdmobAdSize::MediumRectangle;
}

// Wraps member functions in closures that hold a Handle instead of this, because an event can
// arrive after the component is gone. A null loaded, opening or closed becomes an empty function;
// failed is called without such a test, so it must be given.
AdmobAdHandlers StagehandAdmobAd::Bind(void (StagehandAdmobAd::*loaded)(),
                                       void (StagehandAdmobAd::*failed)(const std::string&),
                                       void (StagehandAdmobAd::*opening)(), void (StagehandAdmobAd::*closed)()) {
  engine::Handle<StagehandAdmobAd> self(this);
  auto plain = [self](void (StagehandAdmobAd::*handler)()) -> std::function<void()> {
    if (!handler) return {};
    return [self, handler] {
      if (StagehandAdmobAd* p = self.Get()) (p->*handler)();
    };
  };
  AdmobAdHandlers handlers;
  handlers.onLoaded = plain(loaded);
  handlers.onOpening = plain(opening);
  handlers.onClosed = plain(closed);
  handlers.onFailedToLoad = [self, failed](const std::string& message) {
    if (StagehandAdmobAd* p = self.Get()) (p->*failed)(message);
  };
  return handlers;
}

// --- banner

void StagehandAdmobAd::RequestBanner() {
  EnsureIdsChecked();
  // An existing view is kept, so repeated requests do not stack banners or attach handlers twice.
  // Nothing is loaded yet; that waits for ShowBanner.
  if (!bHasBannerId || bannerView) return;
  IAdmobPlugin* plugin = Plugin();
  if (!plugin) return;
  bannerView = plugin->CreateBannerView(bannerId, baseAdSize, baseGravity);
  if (!bannerView) return;
  bannerView->AddHandlers(Bind(&StagehandAdmobAd::HandleOnBannerAdLoaded, &StagehandAdmobAd::HandleOnBannerAdFailedToLoad,
                               &StagehandAdmobAd::HandleOnBannerAdOpened, &StagehandAdmobAd::HandleOnBannerAdClosed));
}

void StagehandAdmobAd::ShowBanner() {
  EnsureIdsChecked();
  if (!bHasBannerId) return;
  // RequestBanner can still leave the view null, for instance without a plug-in, hence the second
  // test below.
  if (!bannerView) RequestBanner();
  if (bannerView) bannerView->LoadAd();
}

void StagehandAdmobAd::HideBanner() {
  EnsureIdsChecked();
  if (!bHasBannerId || !bannerView) return;
  // Destroyed explicitly, since resetting a shared pointer gives up only this holder's share. With
  // the pointer null, the next ShowBanner builds a new view from the layout set by then.
  bannerView->Destroy();
  bannerView.reset();
}

void StagehandAdmobAd::HandleOnBannerAdLoaded() {
  engine::Log::Info("Admob", "HandleOnBannerAdLoaded event received");
  if (stagehandAdBannerListener) stagehandAdBannerListener->OnBannerLoaded("admob");
}

void StagehandAdmobAd::HandleOnBannerAdFailedToLoad(const std::string& message) {
  engine::Log::Info("Admob", "HandleOnBannerAdFailedToLoad event received");
  if (stagehandAdBannerListener) stagehandAdBannerListener->OnBannerFailed(message);
}

void StagehandAdmobAd::HandleOnBannerAdOpened() {
  engine::Log::Info("Admob", "HandleOnBannerAdOpened event received");
  // An opened banner is what the listener gets to hear of as a click.
  if (stagehandAdBannerListener) stagehandAdBannerListener->OnBannerClicked("admob");
}

void StagehandAdmobAd::HandleOnBannerAdClosed() {
  if (stagehandAdBannerListener) stagehandAdBannerListener->OnBannerClosed("admob");
}

// --- interstitial

void StagehandAdmobAd::RequestInterstitial() {
  EnsureIdsChecked();
  if (!bHasInstId) return;
  IAdmobPlugin* plugin = Plugin();
  if (!plugin) return;
  // Single use: a replaced object would keep its advert loaded for nobody.
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd = plugin->CreateInterstitial(instId);
  if (!interstitialAd) return;
  interstitialAd->AddHandlers(Bind(&StagehandAdmobAd::HandleOnInstAdLoaded, &StagehandAdmobAd::HandleOnInstAdFailedToLoad,
                                   &StagehandAdmobAd::HandleOnInstAdOpened, &StagehandAdmobAd::HandleOnInstAdClosed));
  // Loading comes after the handlers are attached, so that its outcome cannot slip past them.
  interstitialAd->LoadAd();
}

void StagehandAdmobAd::ShowInterstitial(AdAction successCallback, AdAction failCallback) {
  EnsureIdsChecked();
  // From here on only an opening event that follows this call counts. The actions are stored
  // before Show because the result comes later, through HandleOnInstAdClosed; the new pair
  // replaces an earlier one.
  isInstOpened = false;
  onInstComplete = std::move(successCallback);
  onInstFail = std::move(failCallback);
  if (interstitialAd && bHasInstId) {
    const bool loaded = interstitialAd->IsLoaded();
    engine::Log::Info(std::string("StagehandAdmobAds: show inst ad ") + TrueFalse(loaded));
    if (loaded)
      interstitialAd->Show();
    else
      Run(onInstFail);
    return;
  }
  Run(onInstFail);
}

void StagehandAdmobAd::HandleOnInstAdLoaded() { engine::Log::Info("Admob", "HandleOnInstAdLoaded event received"); }

void StagehandAdmobAd::HandleOnInstAdFailedToLoad(const std::string& message) {
  engine::Log::Info("Admob", "HandleOnInstAdFailedToLoad event received" + message);
  if (!CanStartReload()) return;
  // Counted while it still waits, so that failures close together cannot overdraw the budget: with
  // 2 retries left and 2 waiting, 2 - 2 is 0 and CanStartReload refuses a third.
  ++pendingReloads;
  StartRoutine(reloadInstAd());
}

void StagehandAdmobAd::HandleOnInstAdOpened() {
  engine::Log::Info("Admob", "HandleOnInstAdOpened event received");
  isInstOpened = true;
}

void StagehandAdmobAd::HandleOnInstAdClosed() {
  engine::Log::Info("Admob", "HandleOnInstAdClosed event received");
  // The used object is dropped first, so RequestInterstitial has nothing old to destroy. The next
  // load is under way before the caller's action runs.
  if (interstitialAd) {
    interstitialAd->Destroy();
    interstitialAd.reset();
  }
  RequestInterstitial();
  if (!isInstOpened) return;
  // Forgotten before the call, so that an advert the action starts keeps its own pair.
  AdAction complete = std::exchange(onInstComplete, nullptr);
  AdAction fail = std::exchange(onInstFail, nullptr);
  isInstOpened = false;
  if (complete)
    complete();
  else if (fail)
    fail();
}

// --- rewarded video

void StagehandAdmobAd::RequestReward() {
  EnsureIdsChecked();
  if (!bHasVideoId) return;
  IAdmobPlugin* plugin = Plugin();
  if (!plugin) return;
  rewardBasedVideoAd = plugin->RewardedVideo();
  if (!rewardBasedVideoAd) return;
  // The object is shared and its events add up: one set of handlers for the whole run.
  if (!rewardHandlersAttached) {
    rewardHandlersAttached = true;
    rewardBasedVideoAd->AddHandlers(Bind(&StagehandAdmobAd::HandleRewardBasedVideoLoaded,
                                         &StagehandAdmobAd::HandleRewardBasedVideoFailedToLoad, nullptr,
                                         &StagehandAdmobAd::HandleRewardBasedVideoClosed));
  }
  // The id goes with each load, because the shared object was not created for a particular id as
  // the interstitial was.
  rewardBasedVideoAd->LoadAd(videoId);
}

bool StagehandAdmobAd::IsVideoAdAvaliable() {
  EnsureIdsChecked();
  // False until the first RequestReward, as the pointer is null before it.
  return bHasVideoId && rewardBasedVideoAd && rewardBasedVideoAd->IsLoaded();
}

void StagehandAdmobAd::ShowRewardAd(AdAction successCallback, AdAction failCallback) {
  EnsureIdsChecked();
  if (rewardBasedVideoAd && mInitialized && bHasVideoId) {
    const bool loaded = rewardBasedVideoAd->IsLoaded();
    engine::Log::Info(std::string("StagehandAdmobAds: show video ad ") + TrueFalse(loaded));
    // Stored only on the path that can show a video. A refused call runs its own failCallback
    // directly and leaves a pair stored earlier untouched.
    onVideoComplete = std::move(successCallback);
    onVideoFail = std::move(failCallback);
    if (loaded)
      rewardBasedVideoAd->Show();
    else
      Run(onVideoFail);
    return;
  }
  if (failCallback) failCallback();
}

void StagehandAdmobAd::HandleRewardBasedVideoLoaded() {
  engine::Log::Info("Admob", "HandleRewardBasedVideoLoaded event received");
}

void StagehandAdmobAd::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  engine::Log::Info("Admob", "HandleRewardBasedVideoFailedToLoad" + message);
  if (!CanStartReload()) return;
  ++pendingReloads;
  StartRoutine(reloadVideoAd());
}

void StagehandAdmobAd::HandleRewardBasedVideoClosed() {
  engine::Log::Info("Admob", "HandleRewardBasedVideoClosed event received");
  // The close event is what runs the success action. Both slots are emptied beforehand, so that a
  // video started by the action stores its own pair and nothing here wipes it afterwards.
  AdAction complete = std::exchange(onVideoComplete, nullptr);
  onVideoFail = nullptr;
  if (complete) complete();
  RequestReward();
}

// --- reloads

engine::Routine StagehandAdmobAd::reloadInstAd() {
  co_await engine::WaitSeconds{kReloadDelaySeconds};
  // Turns a waiting reload into a spent one without changing what is free: with 5 left and 1
  // waiting, 5 - 1 is 4, and afterwards 4 - 0 is 4. Both counts are settled before the request,
  // since its load may fail and ask CanStartReload again.
  --pendingReloads;
  --inst_retry_times;
  RequestInterstitial();
}

// Spends the same counter as the interstitial: three interstitial reloads and two video reloads
// use up all five. A successful load does not give any back.
engine::Routine StagehandAdmobAd::reloadVideoAd() {
  co_await engine::WaitSeconds{kReloadDelaySeconds};
  --pendingReloads;
  --inst_retry_times;
  RequestReward();
}

}  // namespace com::lumora::stagehand::plugin
