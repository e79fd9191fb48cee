#pragma once
// The advert side of the simulated Android device: the maker's advert library (a Java class on
// the simulated bridge that shows full-screen adverts, pauses the game by name and answers with
// its callbacks by name), the AdMob plug-in, and the payment library's link opener. The runner
// decides how the next adverts end; every call and every advert shown is recorded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/IAdmobPlugin.h"

namespace engine {
class Engine;
}

namespace device::sim {

class SimulatedJavaBridge;

enum class AdOutcome {
  Ok,           // the advert fills and plays to its end
  Fail,         // the network answers with an error
  Unavailable,  // the network has no advert to give
};

// Parses "ok", "fail" or "unavailable" (any letter case).
bool ParseAdOutcome(std::string_view text, AdOutcome& out);
std::string_view AdOutcomeName(AdOutcome outcome);

// One thing the player would have seen, or not seen, of an advert.
struct AdEventRecord {
  std::string network;  // "SHADSDK" or "AdMob"
  std::string kind;     // "video", "interstitial" or "banner"
  std::string event;    // "shown", "completed", "closed", "hidden", "failed: <reason>", ...
};

// "[ad] SHADSDK video: completed"
std::string DescribeAdEvent(const AdEventRecord& record);

class AdSimulator {
 public:
  // Agreed with the game's bridge code: the library's class, the object its callbacks go to, and
  // the object its pause and resume calls go to.
  static constexpr std::string_view kLibraryClass = "com.lumora.stagehand_adsdk.SHADSDKManager";
  static constexpr std::string_view kReceiverName = "SHADSDKReceiver";
  static constexpr std::string_view kPauseReceiverName = "StagehandAdMgr";
  static constexpr std::string_view kPaymentClass = "com.lumora.shpayutils.SHPayUtils";
  static constexpr double kDefaultShowSeconds = 3.0;

  // Puts the maker's advert and payment libraries on the bridge (when there is one). The engine
  // must outlive the simulator; the bridge may outlive it (its methods then throw).
  AdSimulator(engine::Engine& engine, SimulatedJavaBridge* bridge);
  ~AdSimulator();
  AdSimulator(const AdSimulator&) = delete;
  AdSimulator& operator=(const AdSimulator&) = delete;

  // The next rewarded video (shown by the maker's library, or loaded by AdMob) ends so; after it,
  // the fill rate decides again. On AdMob a failure scripted while a video is loaded withdraws it
  // at once, with a failed-load event.
  void SetNextVideoOutcome(AdOutcome outcome);
  // The same for the next interstitial; Unavailable counts as a failure.
  void SetNextInterstitialOutcome(AdOutcome outcome);
  // The share of adverts without a scripted outcome that fill (1 at first); the draws are
  // repeatable for a seed.
  void SetFillRate(double rate, uint32_t seed = 1);
  // How long a full-screen advert covers the game, in unscaled seconds.
  void SetShowSeconds(double seconds);
  double ShowSeconds() const;

  // The AdMob plug-in of this device, for the host to plug into the AdMob provider.
  com::lumora::stagehand::plugin::IAdmobPlugin& Admob();

  const std::vector<AdEventRecord>& Events() const;
  // Called with every record as it happens (the runner prints them).
  void SetEventListener(std::function<void(const AdEventRecord&)> listener);
  // Plug-in calls as text ("initialize <app id>", "bannerView <id> SmartBanner Bottom", ...).
  const std::vector<std::string>& AdmobCalls() const;
  // Addresses the payment library was asked to open.
  const std::vector<std::string>& OpenedLinks() const;
  bool BannerVisible() const;
  bool FullScreenShowing() const;
  // Unscaled seconds until the advert covering the game ends by itself (0 when none does).
  double FullScreenSecondsLeft() const;
  // The player closes the advert covering the game: it ends in the next frame as it would have at
  // the end of its time, with the outcome already drawn for it.
  void CloseFullScreen();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace device::sim
