/*
 * Records what the advert code asks of the device and lets a test play the device's answers. A
 * test builds an AdWorld, writes a configuration with Configure, and then drives the manager;
 * calls end up as text lines in the library object's list or in the AdMob log shared by the
 * plug-in and its adverts. Answers travel the other way, through Deliver for the library and the
 * Raise methods for AdMob. Configure has to come before the code under test needs the selection,
 * because the providers are chosen from the written files.
 */
#pragma once
// Stand-ins for the device side of advertising: the maker's advert library behind a Java bridge,
// an AdMob plug-in the test drives by hand, an analytics SDK that keeps its events, and a world
// with its own content folder so that each test chooses its advert networks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/IAdmobPlugin.h"
#include "ads/SHADSDK.h"
#include "ads/StagehandAdMgr.h"
#include "engine/FakeHttpClient.h"
#include "engine/JavaBridge.h"
#include "framework/StagehandSystem.h"
#include "framework/XPlayerPrefs.h"
#include "engine/AnalyticsSdk.h"
#include "support/TestWorld.h"

namespace ad_fakes {

using com::lumora::stagehand::AnalyticsProperties;
using engine::JavaArgs;
using engine::JavaValue;
namespace plugin = com::lumora::stagehand::plugin;

// Keeps tracked events and ignores the other calls, so a test can look at reported adverts without
// session or payment noise.
class RecordingAnalytics : public com::lumora::stagehand::IAnalyticsSdk {
 public:
  void Start(const std::optional<std::string>&, const std::optional<std::string>&, std::string_view, bool) override {}
  void Stop() override {}
  void SetUser(std::string_view, com::lumora::stagehand::AnalyticsUserType, com::lumora::stagehand::AnalyticsSex, int,
               std::string_view) override {}
  void SetServer(std::string_view) override {}
  void TrackEvent(std::string_view eventName, const AnalyticsProperties& properties) override {
    events.emplace_back(std::string(eventName), properties);
  }
  void OnChargeRequest(std::string_view, std::string_view, int64_t, std::string_view, int64_t,
                       std::string_view) override {}
  void OnChargeSuccess(std::string_view) override {}
  void OnChargeFail(std::string_view, std::string_view) override {}
  void OnChargeSuccessOnly(std::string_view, std::string_view, int64_t, std::string_view, int64_t,
                           std::string_view) override {}

  // The property of each "Ad_Analytics" event, in order; "<malformed>" when the event does not
  // carry exactly one property with the value 1.
  std::vector<std::string> AdProperties() const {
    std::vector<std::string> out;
    for (const auto& [name, properties] : events) {
      if (name != "Ad_Analytics") continue;
      const bool one = properties.size() == 1 &&
                       properties.begin()->second == com::lumora::stagehand::AnalyticsValue(int64_t{1});
      // A malformed event still takes its place in the list, so the count and order of the
      // reported adverts stay comparable.
      out.push_back(one ? properties.begin()->first : "<malformed>");
    }
    return out;
  }

  std::vector<std::pair<std::string, AnalyticsProperties>> events;
};

// The library's object: records "method" or "method(arg)" for each call.
class FakeLibraryObject : public engine::IJavaObject {
 public:
  JavaValue Call(std::string_view method, JavaArgs args) override {
    std::string line(method);
    // Only the first argument is written: a layout call with 48 becomes
    // setBannerLayoutGravity(48), and further arguments leave no trace.
    if (!args.empty()) line += "(" + engine::DescribeJavaValue(args[0]) + ")";
    // Recorded before the throw, so a failed call can be seen in the list too.
    calls.push_back(line);
    if (failing) throw engine::JavaException("java.lang.RuntimeException: library broken");
    return {};
  }
  size_t Count(std::string_view line) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), line)); }

  std::vector<std::string> calls;
  bool failing = false;
};

// Answers GetInstance alone and throws for other static names, so a misspelt or new call shows up
// as a Java error rather than passing unnoticed.
class FakeLibraryClass : public engine::IJavaClass {
 public:
  JavaValue CallStatic(std::string_view method, JavaArgs) override {
    if (method != "GetInstance") throw engine::JavaException("NoSuchMethodError: " + std::string(method));
    ++getInstanceCalls;
    return std::shared_ptr<engine::IJavaObject>(object);
  }
  JavaValue GetStatic(std::string_view field) override {
    throw engine::JavaException("NoSuchFieldError: " + std::string(field));
  }

  std::shared_ptr<FakeLibraryObject> object = std::make_shared<FakeLibraryObject>();
  int getInstanceCalls = 0;
};

// Knows the library's manager class alone; a lookup of another name fails as it would with the
// class absent from the device.
class FakeBridge : public engine::IJavaBridge {
 public:
  std::shared_ptr<engine::IJavaClass> FindClass(std::string_view name) override {
    if (name == plugin::SHADSDK::MGR_CLASS_NAME) return library;
    throw engine::JavaException("ClassNotFoundException: " + std::string(name));
  }
  std::shared_ptr<FakeLibraryClass> library = std::make_shared<FakeLibraryClass>();
};

// An AdMob plug-in whose events the test raises; every call is a line of text.
struct FakeAdmobLog {
  std::vector<std::string> calls;
  // A prefix lets a test ignore the id: "video.load" matches "video.load video-1".
  size_t Count(std::string_view prefix) const {
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
  }
};

// Shared half of the three advert fakes: it holds the registered handlers and the loaded flag.
// Nothing happens by itself; the test calls a Raise method to play the network's event.
class FakeAdmobObject {
 public:
  explicit FakeAdmobObject(std::shared_ptr<FakeAdmobLog> log, std::string kind) : log_(std::move(log)), kind_(kind) {}
  void RaiseLoaded() {
    // Set before the handlers run, so a handler that asks IsLoaded sees the new state.
    loaded = true;
    for (auto h : handlers)
      if (h.onLoaded) h.onLoaded();
  }
  void RaiseFailed(const std::string& message) {
    loaded = false;
    for (auto h : handlers)
      if (h.onFailedToLoad) h.onFailedToLoad(message);
  }
  void RaiseOpening() {
    for (auto h : handlers)
      if (h.onOpening) h.onOpening();
  }
  void RaiseClosed() {
    // A shown advert is used up, so it counts as unloaded before the handlers run and may ask for
    // another.
    loaded = false;
    for (auto h : handlers)
      if (h.onClosed) h.onClosed();
  }

  std::vector<plugin::AdmobAdHandlers> handlers;
  bool loaded = false;
  bool destroyed = false;

 protected:
  // The kind goes in front, giving lines such as "interstitial.show", so one list keeps the order
  // of calls across adverts.
  void Log(const std::string& what) { log_->calls.push_back(kind_ + "." + what); }

 private:
  std::shared_ptr<FakeAdmobLog> log_;
  std::string kind_;
};

class FakeBanner : public plugin::IAdmobBannerView, public FakeAdmobObject {
 public:
  using FakeAdmobObject::FakeAdmobObject;
  void AddHandlers(plugin::AdmobAdHandlers h) override { handlers.push_back(std::move(h)); }
  // Records the request and nothing more; the load stays pending until the test raises its
  // outcome.
  void LoadAd() override { Log("load"); }
  // Destroy marks the object instead of releasing it, so a test can still inspect it through its
  // pointer.
  void Destroy() override {
    Log("destroy");
    destroyed = true;
  }
};

class FakeInterstitial : public plugin::IAdmobInterstitial, public FakeAdmobObject {
 public:
  using FakeAdmobObject::FakeAdmobObject;
  void AddHandlers(plugin::AdmobAdHandlers h) override { handlers.push_back(std::move(h)); }
  void LoadAd() override { Log("load"); }
  bool IsLoaded() const override { return loaded; }
  void Show() override { Log("show"); }
  void Destroy() override {
    Log("destroy");
    destroyed = true;
  }
};

class FakeVideo : public plugin::IAdmobRewardedVideo, public FakeAdmobObject {
 public:
  using FakeAdmobObject::FakeAdmobObject;
  void AddHandlers(plugin::AdmobAdHandlers h) override {
    Log("addHandlers");
    handlers.push_back(std::move(h));
  }
  void LoadAd(std::string_view id) override { Log("load " + std::string(id)); }
  bool IsLoaded() const override { return loaded; }
  void Show() override { Log("show"); }
};

class FakeAdmob : public plugin::IAdmobPlugin {
 public:
  void Initialize(std::string_view appId) override { log->calls.push_back("initialize " + std::string(appId)); }
  std::shared_ptr<plugin::IAdmobBannerView> CreateBannerView(std::string_view id, plugin::AdmobAdSize size,
                                                             plugin::AdmobAdPosition position) override {
    log->calls.push_back("bannerView " + std::string(id));
    lastSize = size;
    lastPosition = position;
    // Replaces the previous view, so a test that needs the old one must copy the pointer first.
    banner = std::make_shared<FakeBanner>(log, "banner");
    return banner;
  }
  std::shared_ptr<plugin::IAdmobInterstitial> CreateInterstitial(std::string_view id) override {
    log->calls.push_back("interstitial " + std::string(id));
    interstitial = std::make_shared<FakeInterstitial>(log, "interstitial");
    return interstitial;
  }
  std::shared_ptr<plugin::IAdmobRewardedVideo> RewardedVideo() override { return video; }

  // Must stay above video, whose initialiser copies this pointer; members are initialised in
  // declaration order.
  std::shared_ptr<FakeAdmobLog> log = std::make_shared<FakeAdmobLog>();
  std::shared_ptr<FakeBanner> banner;
  std::shared_ptr<FakeInterstitial> interstitial;
  std::shared_ptr<FakeVideo> video = std::make_shared<FakeVideo>(log, "video");
  plugin::AdmobAdSize lastSize = plugin::AdmobAdSize::Banner;
  plugin::AdmobAdPosition lastPosition = plugin::AdmobAdPosition::Bottom;
};

inline const char* kIds = R"({"admob.appid":"app-1","admob.banner":"banner-1","admob.inst":"inst-1","admob.video":"video-1"})";

// A test world on the simulated Android device with its own content folder, save store,
// analytics SDK, HTTP client, maker's library and AdMob plug-in.
class AdWorld {
 public:
  AdWorld() : http_(world.Engine()) {
    content = world.DataDir() / "content";
    std::filesystem::create_directories(content / "Resources" / "AndroidConfig");
    std::filesystem::create_directories(content / "settings");
    Write("settings/endpoints.json", R"({"adEndpoint":"https://ads.example.test","webSite":"https://www.example.test/"})");
    world.SetContentRoot(content);
    auto& services = world.Engine().Services();
    services.javaBridge = &bridge;
    services.http = &http_;
    world.World().Provide<com::lumora::stagehand::IAnalyticsSdk>(analytics);
    world.World().Provide<plugin::IAdmobPlugin>(admob);
    // The preferences live in this world while the store is configured through a static call, so
    // the teardown step resets it.
    com::lumora::stagehand::XPlayerPrefs::Configure({world.DataDir(), &world.Preferences(), {}});
    world.World().AtTeardown([] { com::lumora::stagehand::XPlayerPrefs::Reset(); });
    // The configuration is held statically; without this a selection read by an earlier test could
    // decide the providers here.
    com::lumora::stagehand::StagehandAdMgr::ResetConfig();
    http_.RespondWith([](const engine::HttpRequest&) { return engine::FakeHttpClient::Ok(R"({"cfg_show_rate":"0"})"); });
  }
  ~AdWorld() {
    // A test that stopped in the middle of an advert leaves the game running for the next one.
    if (com::lumora::stagehand::StagehandSystem::IsGamePause())
      com::lumora::stagehand::StagehandSystem::SetGamePauseActive(false);
    com::lumora::stagehand::StagehandAdMgr::ResetConfig();
  }

  // Replaces the whole file. Its folder must exist already, which the constructor sees to for the
  // paths used by Configure; binary mode keeps the bytes as given.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(content / relative, std::ios::binary) << text;
  }
  // The configuration asset with these three selections (names or numbers as JSON), and the ids.
  void Configure(const std::string& banner, const std::string& inst, const std::string& video,
                 const std::string& ids = kIds) {
    // The selections are pasted in raw, so a name needs its own quotes while a number does not:
    // Configure("1", "3", "0") writes AndroidBannerPlatform 1, AndroidInstPlatform 3 and
    // AndroidVideoPlatform 0.
    Write("Resources/SHAdConfigData.json", R"({"AndroidBannerPlatform":)" + banner + R"(,"AndroidInstPlatform":)" +
                                               inst + R"(,"AndroidVideoPlatform":)" + video + "}");
    Write("Resources/AndroidConfig/SHADLocalData.txt", ids);
  }
  void Configure(const std::string& all) { Configure(all, all, all); }

  std::vector<std::string>& LibraryCalls() { return bridge.library->object->calls; }
  // A callback of the maker's library, delivered by name as the device does.
  bool Deliver(std::string_view method, std::string_view text = "") {
    // Addressed by object name, so the bridge component has to exist; false comes back for a
    // callback name it does not have.
    return world.Engine().SendMessage(plugin::SHADSDK::kReceiverName, method, text);
  }
  engine::FakeHttpClient& Http() { return http_; }

  testing_support::TestWorld world;
  std::filesystem::path content;
  FakeBridge bridge;
  FakeAdmob admob;
  RecordingAnalytics analytics;

 private:
  engine::FakeHttpClient http_;
};

}  // namespace ad_fakes
