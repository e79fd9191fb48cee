/*
 * Plays the part of two advert networks: one reached through Java methods registered on the
 * simulated bridge, the other through plug-in objects that carry handlers. A load or show call
 * draws its outcome at once from reachability, a scripted outcome or the fill rate, then posts the
 * answer to the engine, so handlers and messages reach the game after the call has returned. Both
 * networks share one State with its random generator, full-screen flag, cover timer and event log.
 * The plug-in objects and bridge methods hold that State weakly and so do not keep it alive.
 */
#include "device/sim/AdSimulator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <utility>

#include "device/sim/SimulatedJavaBridge.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace device::sim {

using com::lumora::stagehand::plugin::AdmobAdHandlers;
using com::lumora::stagehand::plugin::AdmobAdPosition;
using com::lumora::stagehand::plugin::AdmobAdSize;
using engine::JavaArgs;
using engine::JavaException;
using engine::JavaValue;

namespace {

constexpr std::string_view kLibraryNetwork = "SHADSDK";
constexpr std::string_view kAdmobNetwork = "AdMob";

std::string_view SizeName(AdmobAdSize size) {
  switch (size) {
    case AdmobAdSize::Banner: return "Banner";
    case AdmobAdSize::SmartBanner: return "SmartBanner";
    case AdmobAdSize::MediumRectangle: return "MediumRectangle";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, so a
  // compiler can warn when an enumerator is added.
  return "Banner";
}

std::string_view PositionName(AdmobAdPosition position) {
  return position == AdmobAdPosition::Top ? "Top" : "Bottom";
}

// What each network says when an advert does not come.
std::string FailureReason(AdOutcome outcome, bool offline) {
  // Asked first because Draw reports a missing network as Unavailable, which would otherwise read
  // as "No fill".
  if (offline) return "Network Error";
  return outcome == AdOutcome::Fail ? "Internal error" : "No fill";
}

}  // namespace

// Case does not matter, so "OK" and "ok" both parse. On an unknown word the result is false and
// out keeps its old value.
bool ParseAdOutcome(std::string_view text, AdOutcome& out) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "ok") out = AdOutcome::Ok;
  else if (lower == "fail") out = AdOutcome::Fail;
  else if (lower == "unavailable") out = AdOutcome::Unavailable;
  else return false;
  return true;
}

std::string_view AdOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Ok: return "ok";
    case AdOutcome::Fail: return "fail";
    case AdOutcome::Unavailable: return "unavailable";
  }
  return "ok";
}

std::string DescribeAdEvent(const AdEventRecord& record) {
  return "[ad] " + record.network + " " + record.kind + ": " + record.event;
}

// Declared ahead because State owns one while its definition needs State; a shared_ptr member
// accepts the incomplete type.
class SimAdmobPlugin;

struct AdSimulator::State : std::enable_shared_from_this<AdSimulator::State> {
  explicit State(engine::Engine& e) : engine(e) {}

  engine::Engine& engine;
  double showSeconds = kDefaultShowSeconds;
  double fillRate = 1.0;
  // The fixed seed makes the draws the same from run to run until SetFillRate seeds it anew.
  std::mt19937 rng{1};
  // Scripted outcomes serve one draw each; empty means that nothing is scripted.
  std::optional<AdOutcome> nextVideo;
  std::optional<AdOutcome> nextInterstitial;

  std::vector<AdEventRecord> events;
  std::function<void(const AdEventRecord&)> listener;
  std::vector<std::string> admobCalls;
  std::vector<std::string> openedLinks;

  // The maker's library.
  bool libraryInitialized = false;
  // Only the event text depends on this: 48 is reported as the top, any other value as the bottom.
  int libraryGravity = 87;
  bool libraryBannerVisible = false;
  bool fullScreen = false;
  // The end of the advert covering the game, run by its timer or by the player closing it.
  std::function<void(State&)> coverEnd;
  // Number of the latest cover. Its timer carries the number along, so a timer left over from an
  // advert closed early can be told from the current one.
  uint64_t cover = 0;
  double coverEndsAt = 0.0;  // unscaled seconds

  std::shared_ptr<SimAdmobPlugin> admob;
  // The deliveries and show timers; they end with the state, before what they read.
  engine::OwnerScope scope;

  bool Offline() const {
    // Without application info the simulator counts as online.
    const engine::AppInfo* app = engine.Services().app;
    return app && app->reachability == engine::NetworkReachability::NotReachable;
  }

  // How the next advert of a kind ends: no network, else the scripted outcome, else the fill rate.
  AdOutcome Draw(std::optional<AdOutcome>* scripted) {
    // Banners pass null, as they cannot be scripted. A scripted outcome is used up by this draw
    // even when there is no network, and the result is then Unavailable.
    if (scripted && *scripted) {
      const AdOutcome outcome = **scripted;
      scripted->reset();
      if (!Offline()) return outcome;
    }
    if (Offline()) return AdOutcome::Unavailable;
    // A full fill rate takes no random number, so it does not move the sequence on.
    if (fillRate >= 1.0) return AdOutcome::Ok;
    // The shift leaves 24 of the generator's 32 bits, and dividing by 2 to the 24th gives a value
    // from 0 up to but not including 1. For example 2147483648 becomes 8388608 and then 0.5, which
    // fills at a rate of 0.6 but not at 0.5. A rate of 0 fills nothing.
    const double draw = static_cast<double>(rng() >> 8) / 16777216.0;
    return draw < fillRate ? AdOutcome::Ok : AdOutcome::Unavailable;
  }

  void Record(std::string_view network, std::string_view kind, std::string event) {
    events.push_back({std::string(network), std::string(kind), std::move(event)});
    if (listener) listener(events.back());
  }

  // The game's receivers are looked up by name at delivery, as the device does.
  void Deliver(std::string_view object, std::string_view method, std::string_view argument) {
    if (!engine.SendMessage(object, method, argument))
      engine::Log::Warning("AdSimulator", std::string(method) + " reached no object named " + std::string(object));
  }

  // In phase 1 of the next frame, unless the simulator is gone by then. A delivery may let the
  // simulator go, so the work keeps the state while it runs.
  void Later(std::function<void(State&)> work) {
    // The stored work holds a plain pointer. A shared one would keep the state alive until the
    // work had run, and the scope could then not cut it off.
    engine.Post(scope, [this, work = std::move(work)] { work(*shared_from_this()); });
  }
  void After(double seconds, std::function<void(State&)> work) {
    // Unscaled time, like coverEndsAt, so the advert still ends when the game stops its scaled
    // time underneath it.
    engine.AddTimer(
        scope, seconds, [this, work = std::move(work)] { work(*shared_from_this()); }, engine::TimeKind::Unscaled);
  }
  // Covers the game for the show time; `end` runs once, when it is up or when the player closes it.
  void Cover(std::function<void(State&)> end) {
    const uint64_t id = ++cover;
    coverEnd = std::move(end);
    // Shown at 100 s for 5 s, the cover ends at 105 s; FullScreenSecondsLeft counts down to this.
    coverEndsAt = UnscaledNow() + showSeconds;
    After(showSeconds, [id](State& s) { s.EndCover(id); });
  }
  void EndCover(uint64_t id) {
    // If cover 1 was closed early and cover 2 is up, the timer of cover 1 arrives with 1 against 2
    // and is ignored. If no new cover has begun, the numbers match but coverEnd is empty.
    if (id != cover || !coverEnd) return;
    // Taken out and cleared before the call, so the end cannot run twice and may itself lead to a
    // new cover. The explicit null is needed because a moved-from std::function has no specified
    // content.
    auto end = std::move(coverEnd);
    coverEnd = nullptr;
    end(*this);
  }
  double UnscaledNow() const { return engine.Time().unscaledTime; }

  // --- the maker's library

  void LibraryShow(std::string_view kind) {
    const bool video = kind == "video";
    // Refusals go through Later as well, so the failure message also comes after the show call has
    // returned.
    auto fail = [this, kind = std::string(kind)](std::string reason) {
      Later([kind, reason](State& s) {
        s.Record(kLibraryNetwork, kind, "failed: " + reason);
        s.Deliver(kReceiverName, "onShowFailedCallback", reason);
      });
    };
    // Both refusals come before Draw, so a refused show does not use up a scripted outcome.
    if (!libraryInitialized) return fail("not initialized");
    if (fullScreen) return fail("an advert is already showing");
    // Read in the same call as the draw, so that the reason fits the outcome even if the network
    // changes before delivery.
    const bool offline = Offline();
    const AdOutcome outcome = Draw(video ? &nextVideo : &nextInterstitial);
    if (outcome != AdOutcome::Ok) return fail(FailureReason(outcome, offline));
    // Set now and not in the posted work, so a second show in the same frame is refused.
    fullScreen = true;
    Later([kind = std::string(kind), video](State& s) {
      s.Record(kLibraryNetwork, kind, "shown");
      s.Deliver(kReceiverName, "onShowSuccessCallback", kind);
      s.Deliver(kPauseReceiverName, "SEND_GAME_PAUSE", "");
      s.Cover([kind, video](State& s2) {
        // Cleared before the messages go out, so a receiver may ask for the next advert while
        // handling them.
        s2.fullScreen = false;
        s2.Deliver(kPauseReceiverName, "SEND_GAME_LIVE", "");
        // Completion is reported for a video alone, and before the close message.
        if (video) s2.Deliver(kReceiverName, "onADCompleteCallback", kind);
        s2.Record(kLibraryNetwork, kind, video ? "completed" : "closed");
        s2.Deliver(kReceiverName, "onADCloseCallback", kind);
      });
    });
  }

  void LibraryShowBanner() {
    if (!libraryInitialized) {
      Later([](State& s) { s.Deliver(kReceiverName, "onBannerErrorCallback", "not initialized"); });
      return;
    }
    const bool offline = Offline();
    const AdOutcome outcome = Draw(nullptr);
    Later([outcome, offline](State& s) {
      if (outcome != AdOutcome::Ok) {
        const std::string reason = FailureReason(outcome, offline);
        s.Record(kLibraryNetwork, "banner", "failed: " + reason);
        s.Deliver(kReceiverName, "onBannerErrorCallback", reason);
        return;
      }
      s.Deliver(kReceiverName, "onBannerLoadedCallback", "banner");
      // Showing a banner that is already up repeats both messages but adds no second event.
      if (!s.libraryBannerVisible) {
        s.libraryBannerVisible = true;
        s.Record(kLibraryNetwork, "banner", s.libraryGravity == 48 ? "shown at the top" : "shown at the bottom");
      }
      s.Deliver(kReceiverName, "onBannerShowCallback", "banner");
    });
  }

  void LibraryHideBanner() {
    // Hiding a banner that is not up sends no close message. Otherwise the flag and the event
    // change at once, and only the message waits.
    if (!libraryBannerVisible) return;
    libraryBannerVisible = false;
    Record(kLibraryNetwork, "banner", "hidden");
    Later([](State& s) { s.Deliver(kReceiverName, "onBannerCloseCallback", "banner"); });
  }
};

namespace {

using State = AdSimulator::State;

// What the plug-in's objects share: their handlers, a destroyed flag and the simulator's state.
class SimAdmobObject {
 public:
  // Held weakly: the game may keep an advert object longer than the simulator, and a strong
  // reference from the plug-in's objects, which the state owns, would be a cycle.
  explicit SimAdmobObject(std::weak_ptr<State> state) : state_(std::move(state)) {}

 protected:
  void AddHandlersTo(AdmobAdHandlers handlers) { handlers_.push_back(std::move(handlers)); }
  std::shared_ptr<State> Lock() const { return state_.lock(); }
  void Call(const std::string& text) const {
    // Once the simulator is gone the call log is gone too, and the call leaves no trace.
    if (auto s = Lock()) s->admobCalls.push_back(text);
  }
  // Events of a destroyed object are dropped, as the plug-in's are.
  template <class F>
  void Fire(F pick) const {
    // Checked once, before the loop, so a handler that destroys the object does not stop the
    // handlers after it.
    if (destroyed_) return;
    auto handlers = handlers_;  // a handler may add more
    for (const auto& h : handlers)
      if (auto& fn = pick(h)) fn();
  }
  void FireFailed(const std::string& message) const {
    if (destroyed_) return;
    auto handlers = handlers_;
    for (const auto& h : handlers)
      if (h.onFailedToLoad) h.onFailedToLoad(message);
  }

  std::weak_ptr<State> state_;
  std::vector<AdmobAdHandlers> handlers_;
  bool destroyed_ = false;
};

// The written return type matters: without it the lambda would return a copy of the function, and
// the reference in Fire could not bind to that temporary.
constexpr auto kLoaded = [](const AdmobAdHandlers& h) -> const std::function<void()>& { return h.onLoaded; };
constexpr auto kOpening = [](const AdmobAdHandlers& h) -> const std::function<void()>& { return h.onOpening; };
constexpr auto kClosed = [](const AdmobAdHandlers& h) -> const std::function<void()>& { return h.onClosed; };

class SimBannerView : public com::lumora::stagehand::plugin::IAdmobBannerView,
                      public SimAdmobObject,
                      public std::enable_shared_from_this<SimBannerView> {
 public:
  SimBannerView(std::weak_ptr<State> state, AdmobAdPosition position)
      : SimAdmobObject(std::move(state)), position_(position) {}

  void AddHandlers(AdmobAdHandlers handlers) override { AddHandlersTo(std::move(handlers)); }
  void LoadAd() override {
    // Logged before the checks, so calls on a destroyed banner show up in the log too.
    Call("banner.load");
    auto s = Lock();
    if (!s || destroyed_) return;
    const bool offline = s->Offline();
    const AdOutcome outcome = s->Draw(nullptr);
    // The shared pointer keeps the view alive until delivery, even if the game drops its own
    // reference in between.
    s->Later([self = shared_from_this(), outcome, offline](State& st) {
      // Destroy may have come between the call and this delivery; the banner must then not become
      // visible or record an event.
      if (self->destroyed_) return;
      if (outcome != AdOutcome::Ok) {
        const std::string reason = FailureReason(outcome, offline);
        st.Record(kAdmobNetwork, "banner", "failed: " + reason);
        self->FireFailed(reason);
        return;
      }
      // A repeated load of a visible banner records nothing new, but its loaded handlers run
      // again.
      if (!self->visible_) {
        self->visible_ = true;
        st.Record(kAdmobNetwork, "banner",
                  self->position_ == AdmobAdPosition::Top ? "shown at the top" : "shown at the bottom");
      }
      self->Fire(kLoaded);
    });
  }
  void Destroy() override {
    Call("banner.destroy");
    // A second Destroy only adds a line to the call log, so "hidden" is recorded at most once, and
    // only for a banner that had been shown.
    if (destroyed_) return;
    destroyed_ = true;
    if (visible_) {
      visible_ = false;
      if (auto s = Lock()) s->Record(kAdmobNetwork, "banner", "hidden");
    }
  }
  bool Visible() const { return visible_ && !destroyed_; }

 private:
  AdmobAdPosition position_;
  bool visible_ = false;
};

class SimInterstitial : public com::lumora::stagehand::plugin::IAdmobInterstitial,
                        public SimAdmobObject,
                        public std::enable_shared_from_this<SimInterstitial> {
 public:
  using SimAdmobObject::SimAdmobObject;

  void AddHandlers(AdmobAdHandlers handlers) override { AddHandlersTo(std::move(handlers)); }
  void LoadAd() override {
    Call("interstitial.load");
    auto s = Lock();
    if (!s || destroyed_) return;
    const bool offline = s->Offline();
    // The scripted outcome is shared with the Java library's interstitial; whichever of the two
    // draws first uses it up.
    const AdOutcome outcome = s->Draw(&s->nextInterstitial);
    s->Later([self = shared_from_this(), outcome, offline](State&) {
      if (outcome == AdOutcome::Ok) {
        // An advert destroyed while loading does not become loaded, and Fire drops its event.
        self->loaded_ = !self->destroyed_;
        self->Fire(kLoaded);
      } else {
        self->FireFailed(FailureReason(outcome, offline));
      }
    });
  }
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  void Show() override {
    Call("interstitial.show");
    auto s = Lock();
    if (!s || !IsLoaded()) return;
    // One load pays for one show: a second Show returns at the IsLoaded check until another load
    // succeeds.
    loaded_ = false;
    // From here on the Java library refuses its own full-screen adverts, even before this one is
    // recorded as shown.
    s->fullScreen = true;
    s->Later([self = shared_from_this()](State& st) {
      st.Record(kAdmobNetwork, "interstitial", "shown");
      self->Fire(kOpening);
      // The cover runs its course even if the object is destroyed meanwhile. Only the handlers
      // fall silent; the full-screen flag is still cleared.
      st.Cover([self](State& st2) {
        st2.fullScreen = false;
        st2.Record(kAdmobNetwork, "interstitial", "closed");
        self->Fire(kClosed);
      });
    });
  }
  void Destroy() override {
    Call("interstitial.destroy");
    destroyed_ = true;
  }

  // A failure scripted while this one waits to be shown takes its advert away.
  bool Withdraw(const std::string& reason) {
    // True means that a loaded advert was really taken away; the setters for scripted outcomes use
    // this to tell whether the script has been spent.
    if (!IsLoaded()) return false;
    // Dropped at once, so the advert cannot be shown in the time before the failure reaches its
    // handlers.
    loaded_ = false;
    if (auto s = Lock())
      s->Later([self = shared_from_this(), reason](State& st) {
        st.Record(kAdmobNetwork, "interstitial", "withdrawn: " + reason);
        self->FireFailed(reason);
      });
    return true;
  }

 private:
  bool loaded_ = false;
};

class SimRewardedVideo : public com::lumora::stagehand::plugin::IAdmobRewardedVideo,
                         public SimAdmobObject,
                         public std::enable_shared_from_this<SimRewardedVideo> {
 public:
  using SimAdmobObject::SimAdmobObject;

  void AddHandlers(AdmobAdHandlers handlers) override {
    Call("rewardedVideo.addHandlers");
    AddHandlersTo(std::move(handlers));
  }
  void LoadAd(std::string_view adUnitId) override {
    Call("rewardedVideo.load " + std::string(adUnitId));
    auto s = Lock();
    if (!s) return;
    const bool offline = s->Offline();
    const AdOutcome outcome = s->Draw(&s->nextVideo);
    s->Later([self = shared_from_this(), outcome, offline](State&) {
      if (outcome == AdOutcome::Ok) {
        self->loaded_ = true;
        self->Fire(kLoaded);
      } else {
        self->FireFailed(FailureReason(outcome, offline));
      }
    });
  }
  // This object has no Destroy, so loaded_ alone decides.
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    Call("rewardedVideo.show");
    auto s = Lock();
    if (!s || !loaded_) return;
    // Spent by the show, as for the interstitial; the next one needs a new load.
    loaded_ = false;
    s->fullScreen = true;
    s->Later([self = shared_from_this()](State& st) {
      st.Record(kAdmobNetwork, "video", "shown");
      self->Fire(kOpening);
      st.Cover([self](State& st2) {
        st2.fullScreen = false;
        st2.Record(kAdmobNetwork, "video", "completed");
        self->Fire(kClosed);
      });
    });
  }

  // Works like the interstitial's: the loaded flag goes now, the event and the failure handlers
  // follow by way of Later.
  bool Withdraw(const std::string& reason) {
    if (!loaded_) return false;
    loaded_ = false;
    if (auto s = Lock())
      s->Later([self = shared_from_this(), reason](State& st) {
        st.Record(kAdmobNetwork, "video", "withdrawn: " + reason);
        self->FireFailed(reason);
      });
    return true;
  }

 private:
  bool loaded_ = false;
};

}  // namespace

class SimAdmobPlugin : public com::lumora::stagehand::plugin::IAdmobPlugin {
 public:
  explicit SimAdmobPlugin(std::weak_ptr<State> state) : state_(std::move(state)) {}

  void Initialize(std::string_view appId) override { Call("initialize " + std::string(appId)); }
  std::shared_ptr<com::lumora::stagehand::plugin::IAdmobBannerView> CreateBannerView(
      std::string_view adUnitId, AdmobAdSize size, AdmobAdPosition position) override {
    // The unit id and the size appear only in this log line; the view itself is given just the
    // position.
    Call("bannerView " + std::string(adUnitId) + " " + std::string(SizeName(size)) + " " +
         std::string(PositionName(position)));
    auto view = std::make_shared<SimBannerView>(state_, position);
    // The game owns the view. The weak entry lets a view that was dropped without Destroy stop
    // counting as visible; expired entries stay in the list and are passed over.
    banners_.push_back(view);
    return view;
  }
  std::shared_ptr<com::lumora::stagehand::plugin::IAdmobInterstitial> CreateInterstitial(
      std::string_view adUnitId) override {
    Call("interstitial " + std::string(adUnitId));
    auto ad = std::make_shared<SimInterstitial>(state_);
    interstitials_.push_back(ad);
    return ad;
  }
  std::shared_ptr<com::lumora::stagehand::plugin::IAdmobRewardedVideo> RewardedVideo() override {
    // Made on first use and then shared, so handlers added through separate calls gather on one
    // object.
    if (!video_) video_ = std::make_shared<SimRewardedVideo>(state_);
    return video_;
  }

  bool BannerVisible() const {
    for (const auto& weak : banners_)
      if (auto b = weak.lock(); b && b->Visible()) return true;
    return false;
  }
  bool WithdrawInterstitials(const std::string& reason) {
    bool any = false;
    // Withdraw stands to the left of the "or" so that it runs for each live interstitial; the
    // other way round, the first success would skip the rest.
    for (const auto& weak : interstitials_)
      if (auto ad = weak.lock()) any = ad->Withdraw(reason) || any;
    return any;
  }
  // False if no video object was ever asked for.
  bool WithdrawVideo(const std::string& reason) { return video_ && video_->Withdraw(reason); }

 private:
  void Call(std::string text) {
    if (auto s = state_.lock()) s->admobCalls.push_back(std::move(text));
  }

  std::weak_ptr<State> state_;
  std::vector<std::weak_ptr<SimBannerView>> banners_;
  std::vector<std::weak_ptr<SimInterstitial>> interstitials_;
  std::shared_ptr<SimRewardedVideo> video_;
};

namespace {

// The bridge may hold the methods longer than the simulator lives, so a missing state becomes a
// Java exception for the caller. The returned pointer keeps the state alive for the rest of the
// calling statement.
std::shared_ptr<State> Require(const std::weak_ptr<State>& weak) {
  auto state = weak.lock();
  if (!state) throw JavaException("java.lang.IllegalStateException: the advert library has been unloaded");
  return state;
}

void ExpectNoArgs(const JavaArgs& args, std::string_view method) {
  if (!args.empty()) throw JavaException("IllegalArgumentException: " + std::string(method) + "() takes no arguments");
}

}  // namespace

AdSimulator::AdSimulator(engine::Engine& engine, SimulatedJavaBridge* bridge)
    : state_(std::make_shared<State>(engine)) {
  // Made after the state and not in its constructor, because the plug-in needs a weak pointer to a
  // state that a shared pointer already owns.
  state_->admob = std::make_shared<SimAdmobPlugin>(state_);
  // Without a bridge only the plug-in side can be used; the Java classes are not registered.
  if (!bridge) return;
  std::weak_ptr<State> weak = state_;

  auto library = bridge->MakeObject(std::string(kLibraryClass));
  library->AddMethod("initialize", [weak](const JavaArgs& args) -> JavaValue {
    ExpectNoArgs(args, "initialize");
    Require(weak)->libraryInitialized = true;
    return {};
  });
  library->AddMethod("showInterstitialAd", [weak](const JavaArgs& args) -> JavaValue {
    ExpectNoArgs(args, "showInterstitialAd");
    Require(weak)->LibraryShow("interstitial");
    return {};
  });
  library->AddMethod("showVideoAd", [weak](const JavaArgs& args) -> JavaValue {
    ExpectNoArgs(args, "showVideoAd");
    Require(weak)->LibraryShow("video");
    return {};
  });
  library->AddMethod("setBannerLayoutGravity", [weak](const JavaArgs& args) -> JavaValue {
    // The count and the held type are checked first, so a wrong call ends as a Java exception and
    // not as a C++ variant error from std::get.
    if (args.size() != 1 || !std::holds_alternative<int>(args[0]))
      throw JavaException("IllegalArgumentException: setBannerLayoutGravity(int)");
    Require(weak)->libraryGravity = std::get<int>(args[0]);
    return {};
  });
  library->AddMethod("showBannerAd", [weak](const JavaArgs& args) -> JavaValue {
    ExpectNoArgs(args, "showBannerAd");
    Require(weak)->LibraryShowBanner();
    return {};
  });
  library->AddMethod("hideBannerAd", [weak](const JavaArgs& args) -> JavaValue {
    ExpectNoArgs(args, "hideBannerAd");
    Require(weak)->LibraryHideBanner();
    return {};
  });
  SimulatedJavaClass& cls = bridge->RegisterClass(std::string(kLibraryClass));
  // One library object for the process, as the library keeps it.
  cls.AddStaticMethod("GetInstance", [library](const JavaArgs& args) -> JavaValue {
    ExpectNoArgs(args, "GetInstance");
    return std::shared_ptr<engine::IJavaObject>(library);
  });

  SimulatedJavaClass& payment = bridge->RegisterClass(std::string(kPaymentClass));
  payment.AddStaticMethod("OpenHpLink", [weak](const JavaArgs& args) -> JavaValue {
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0]))
      throw JavaException("IllegalArgumentException: OpenHpLink(String)");
    // The link is noted for OpenedLinks; nothing is opened.
    Require(weak)->openedLinks.push_back(std::get<std::string>(args[0]));
    return {};
  });
}

AdSimulator::~AdSimulator() = default;

void AdSimulator::SetNextVideoOutcome(AdOutcome outcome) {
  // Scripted first, then tried on a video that is already loaded. If one is withdrawn the script
  // is cleared, so a single scripted failure does not hit the next load as well.
  state_->nextVideo = outcome;
  if (outcome != AdOutcome::Ok && state_->admob->WithdrawVideo(FailureReason(outcome, false)))
    state_->nextVideo.reset();
}

void AdSimulator::SetNextInterstitialOutcome(AdOutcome outcome) {
  // Unavailable is turned into Fail here, so a scripted interstitial failure reads "Internal
  // error" and not "No fill".
  if (outcome == AdOutcome::Unavailable) outcome = AdOutcome::Fail;
  state_->nextInterstitial = outcome;
  // Every loaded interstitial is withdrawn, and together they use up the one scripted outcome.
  if (outcome != AdOutcome::Ok && state_->admob->WithdrawInterstitials(FailureReason(outcome, false)))
    state_->nextInterstitial.reset();
}

void AdSimulator::SetFillRate(double rate, uint32_t seed) {
  // A rate of 1.5 becomes 1 and -0.2 becomes 0. Seeding anew restarts the sequence, so the same
  // seed and the same order of draws give the same outcomes.
  state_->fillRate = std::clamp(rate, 0.0, 1.0);
  state_->rng.seed(seed);
}

// A negative time becomes zero, and the cover then ends as soon as its timer runs.
void AdSimulator::SetShowSeconds(double seconds) { state_->showSeconds = std::max(0.0, seconds); }
double AdSimulator::ShowSeconds() const { return state_->showSeconds; }

com::lumora::stagehand::plugin::IAdmobPlugin& AdSimulator::Admob() { return *state_->admob; }

const std::vector<AdEventRecord>& AdSimulator::Events() const { return state_->events; }
void AdSimulator::SetEventListener(std::function<void(const AdEventRecord&)> listener) {
  state_->listener = std::move(listener);
}
const std::vector<std::string>& AdSimulator::AdmobCalls() const { return state_->admobCalls; }
const std::vector<std::string>& AdSimulator::OpenedLinks() const { return state_->openedLinks; }
bool AdSimulator::BannerVisible() const { return state_->libraryBannerVisible || state_->admob->BannerVisible(); }
bool AdSimulator::FullScreenShowing() const { return state_->fullScreen; }

double AdSimulator::FullScreenSecondsLeft() const {
  // The flag is set when the show is accepted, but the cover begins only in the posted work; in
  // between there is no end time to count from, so the answer is 0.
  if (!state_->fullScreen || !state_->coverEnd) return 0.0;
  return std::max(0.0, state_->coverEndsAt - state_->UnscaledNow());
}

void AdSimulator::CloseFullScreen() {
  if (!state_->coverEnd) return;
  // The number is taken now. If the timer ends this cover before the posted work runs, EndCover
  // finds the end gone or the number outdated and leaves any later advert alone.
  state_->Later([id = state_->cover](State& s) { s.EndCover(id); });
}

}  // namespace device::sim
