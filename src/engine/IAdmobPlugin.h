#pragma once
// The AdMob plug-in as the AdMob provider uses it: a banner view, interstitials and the shared
// rewarded-video object, with their events. Declared down here because the device layer
// implements it (on this machine, the simulation); the world installs it for the advert code,
// which keeps the system's namespace for it. Without one the AdMob provider serves nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Provider.h"

namespace com::lumora::stagehand::plugin {

enum class AdmobAdSize {
  Banner,           // the standard 320x50 banner
  SmartBanner,      // full screen width
  MediumRectangle,  // 300x250
};

enum class AdmobAdPosition { Top, Bottom };

// One subscriber's handlers; every one may be left empty. Events arrive on the main thread, in a
// frame after the call that caused them.
struct AdmobAdHandlers {
  std::function<void()> onLoaded;
  std::function<void(const std::string& message)> onFailedToLoad;
  std::function<void()> onOpening;
  std::function<void()> onClosed;
};

class IAdmobBannerView {
 public:
  virtual ~IAdmobBannerView() = default;
  // Handlers add up, as the plug-in's events do.
  virtual void AddHandlers(AdmobAdHandlers handlers) = 0;
  // Loads a new advert request into the view; a loaded banner shows itself.
  virtual void LoadAd() = 0;
  // Takes the banner off the screen; a destroyed view raises no more events.
  virtual void Destroy() = 0;
};

class IAdmobInterstitial {
 public:
  virtual ~IAdmobInterstitial() = default;
  virtual void AddHandlers(AdmobAdHandlers handlers) = 0;
  virtual void LoadAd() = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

// One per process, shared by every caller.
class IAdmobRewardedVideo {
 public:
  virtual ~IAdmobRewardedVideo() = default;
  virtual void AddHandlers(AdmobAdHandlers handlers) = 0;
  virtual void LoadAd(std::string_view adUnitId) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class IAdmobPlugin {
 public:
  virtual ~IAdmobPlugin() = default;
  virtual void Initialize(std::string_view appId) = 0;
  virtual std::shared_ptr<IAdmobBannerView> CreateBannerView(std::string_view adUnitId, AdmobAdSize size,
                                                             AdmobAdPosition position) = 0;
  virtual std::shared_ptr<IAdmobInterstitial> CreateInterstitial(std::string_view adUnitId) = 0;
  virtual std::shared_ptr<IAdmobRewardedVideo> RewardedVideo() = 0;
};

// Where the AdMob provider finds the plug-in; the world installs it before adverts start and
// takes it away before the plug-in goes.
using AdmobPluginProvider = engine::Provider<IAdmobPlugin>;

}  // namespace com::lumora::stagehand::plugin
