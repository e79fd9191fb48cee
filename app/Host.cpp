#include "app/Host.h"

#include <cmath>
#include <cstdlib>

#include "ads/WebviewTemplates.h"
#include "app/GameTemplates.h"
#include "device/CurlHttpClient.h"
#include "device/DesktopNotifications.h"
#include "dialogs/DialogTemplates.h"
#include "game/GameManager.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/ScenarioTemplates.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"
#include "device/DesktopUrlOpener.h"
#include "device/sim/AdSimulator.h"
#include "device/sim/SimulatedAnalyticsSdk.h"
#include "device/sim/SimulatedJavaBridge.h"
#include "ads/GameAdManager.h"
#include "ads/IAdmobPlugin.h"
#include "engine/FakeHttpClient.h"
#include "engine/JavaBridge.h"
#include "framework/SHAppState.h"
#include "services/SHCoreUtils.h"
#include "services/StagehandTrackerMgr.h"
#include "engine/UrlOpener.h"
#include "framework/StagehandSystem.h"
#include "framework/XPlayerPrefs.h"
#include "framework/XPlayerPrefsAppListener.h"
#include "services/AnalyticsSdk.h"
#include "engine/DurableWrite.h"

namespace app {

std::filesystem::path DefaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "starnotes";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "starnotes";
  return std::filesystem::current_path() / "starnotes-data";
}

Host::Host(HostOptions options)
    : options_(std::move(options)), virtualClock_(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0)) {
  std::error_code ec;
  std::filesystem::create_directories(options_.data, ec);
  engine::RemoveStaleTemporaries(options_.data);
  app_.platform = options_.platform;
  app_.persistentDataPath = options_.data;
  app_.privateFilesPath = options_.data;
  content_ = std::make_unique<engine::ContentRoot>(options_.content);
  preferences_ = std::make_unique<engine::FilePreferences>(options_.data / "preferences.json");
  engine_ = std::make_unique<engine::Engine>();
  auto& services = engine_->Services();
  services.clock = options_.time == TimeSource::Virtual ? static_cast<engine::IClock*>(&virtualClock_) : &systemClock_;
  services.preferences = preferences_.get();
  services.app = &app_;
  services.content = content_.get();
  services.screen = &screen_;
  resources_ = std::make_unique<engine::Resources>(*engine_);
  input_ = std::make_unique<engine::Input>(*engine_);
  services.resources = resources_.get();
  services.input = input_.get();
  notifications_ = std::make_unique<device::DesktopNotifications>(*engine_, options_.data);
  services.notifications = notifications_.get();
  // A scripted session stays off the network: its answers would depend on the wall time of a
  // real server. Every request there fails as unreachable.
  if (options_.time == TimeSource::Virtual) {
    auto offline = std::make_unique<engine::FakeHttpClient>(*engine_);
    offline->RespondWith([](const engine::HttpRequest&) {
      engine::HttpResponse r;
      r.outcome = engine::HttpOutcome::Error;
      r.error = "offline: scripted sessions do not reach the network";
      return r;
    });
    http_ = std::move(offline);
  } else {
    http_ = std::make_unique<device::CurlHttpClient>(*engine_);
  }
  services.http = http_.get();
  // A scripted session never opens a browser; it only records the addresses.
  if (options_.time == TimeSource::Virtual) urlOpener_ = std::make_unique<engine::RecordingUrlOpener>();
  else urlOpener_ = std::make_unique<device::DesktopUrlOpener>();
  services.urlOpener = urlOpener_.get();
  // The maker's Java libraries exist only on the simulated Android device.
  if (options_.platform == engine::RuntimePlatform::Android) {
    simulatedBridge_ = std::make_unique<device::sim::SimulatedJavaBridge>(
        *engine_, device::sim::LoadSimulatedDeviceSettings(*content_));
    services.javaBridge = simulatedBridge_.get();
    adSimulator_ = std::make_unique<device::sim::AdSimulator>(*engine_, simulatedBridge_.get());
    com::lumora::stagehand::plugin::AdmobPluginProvider::Set(&adSimulator_->Admob());
  } else {
    unavailableBridge_ = std::make_unique<engine::UnavailableJavaBridge>();
    services.javaBridge = unavailableBridge_.get();
  }
  analytics_ = std::make_unique<device::sim::SimulatedAnalyticsSdk>(
      options_.data / std::string(device::sim::SimulatedAnalyticsSdk::kCallLogFileName));
  com::lumora::stagehand::AnalyticsSdkProvider::Set(analytics_.get());
  // The save store, with its listener saving on pause and quit.
  com::lumora::stagehand::XPlayerPrefs::Configure(
      {options_.data, preferences_.get(), [] { com::lumora::stagehand::XPlayerPrefsAppListener::Instance(); }});
  com::lumora::stagehand::XPlayerPrefs::Init();
}

void Host::OnAdvertEvent(std::function<void(const std::string&)> show) {
  if (!adSimulator_) return;
  adSimulator_->SetEventListener(
      [show = std::move(show)](const device::sim::AdEventRecord& r) { show(device::sim::DescribeAdEvent(r)); });
}

void Host::OnAnalyticsCall(std::function<void(const std::string&)> show) {
  analytics_->SetCallListener([show = std::move(show)](const device::sim::AnalyticsCallRecord& call) {
    show(call.method + " " + call.arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
}

void Host::SetNetworkReachable(bool reachable) {
  app_.reachability = reachable ? engine::NetworkReachability::ViaLocalAreaNetwork
                                : engine::NetworkReachability::NotReachable;
}

void Host::OnNativeDialog(std::function<void(const std::string&)> show) {
  if (!simulatedBridge_) return;
  simulatedBridge_->SetDialogListener(
      [show = std::move(show)](const device::sim::NativeDialogRecord& d) { show(device::sim::DescribeDialog(d)); });
}

void Host::OnNotification(std::function<void(int, const std::string&, const std::string&)> show) {
  notifications_->OnFired([show = std::move(show)](int id, std::string title, std::string text) { show(id, title, text); });
}

Host::~Host() {
  Shutdown();
  // The advert simulator needs the engine alive while it goes.
  com::lumora::stagehand::plugin::AdmobPluginProvider::Set(nullptr);
  adSimulator_.reset();
  engine_.reset();
  http_.reset();
  com::lumora::stagehand::AnalyticsSdkProvider::Set(nullptr);
  com::lumora::stagehand::XPlayerPrefs::Reset();
  notifications_.reset();
}

void Host::Start() {
  app::RegisterGameTemplates(*resources_);
  RegisterDialogTemplates(*resources_);
  RegisterWebviewTemplates(*resources_);
  engine_->RegisterScene("Main", [this](engine::Scene& scene) {
    // The story screen: the scenario engine, the economy clock and the UI layer the commands
    // and dialogs show themselves on.
    scene.CreateObject("GameManager").AddComponent<Others::GameManager>();
    engine::SceneObject& canvas = scene.CreateObject("Canvas");
    ADV::CustomCommandManager& commands = ADV::BuildCommandLayer(canvas, *resources_);
    engine::SceneObject& systemUiObject = canvas.CreateChild("SystemUI");
    auto* systemUi = systemUiObject.AddComponent<story::SystemUi>();
    engine::SetFieldTarget(*systemUi, "_uiParent", &canvas);
    if (engine::Object* header = engine::GetFieldTarget(commands, "_header"))
      engine::SetFieldTarget(*systemUi, "_header", header);
    scene.CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>();
  });
  engine_->LoadScene("Main");

  // The start-up the first scene's start-up component will own: framework, save store,
  // application state, adverts.
  GameAdManager::SetPlatformHooks(
      {[] {
         auto* trackers = com::lumora::stagehand::StagehandTrackerMgr::Instance();
         return trackers ? trackers->GetChannelID() : std::string();
       },
       [](std::string_view title, std::string_view message) {
         com::lumora::stagehand::SHCoreUtils::ShowAlertDialog(title, message);
       }});
  com::lumora::stagehand::StagehandSystem::InitAllSystem();
  com::lumora::stagehand::SHAppState::Instance();
  if (auto* adverts = GameAdManager::Instance()) adverts->Init();
}

void Host::Step(double seconds) {
  if (options_.time == TimeSource::Virtual) {
    // Carry the rounding remainder so that whole seconds of frames move the clock exactly.
    tickRemainder_ += seconds * 1e7;
    const auto ticks = static_cast<int64_t>(std::floor(tickRemainder_ + 1e-6));
    tickRemainder_ -= static_cast<double>(ticks);
    virtualClock_.Advance(engine::TimeSpan::FromTicks(ticks));
  }
  engine_->Step(seconds);
}

void Host::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  engine_->SendPause(true);
  engine_->Quit();
  com::lumora::stagehand::XPlayerPrefs::Save();
  preferences_->Save();
}

}  // namespace app
