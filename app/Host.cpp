/*
 * Assembles one world out of device parts and drives it from its first scene to its shutdown. The
 * constructor fills a bundle of parts, hands it to the world, then adds the simulated analytics
 * and, where there is a simulated bridge, the simulated adverts. The host keeps plain pointers to
 * objects the world holds, and the On... methods use them to connect listeners. Virtual time swaps
 * the clock, the HTTP client and the address opener for scripted ones. A caller then runs Start,
 * Step for each frame and Shutdown, which the destructor also calls.
 */
#include "app/Host.h"

#include <cstdlib>

#include "app/GameScene.h"

#include "device/CurlHttpClient.h"
#include "device/DesktopNotifications.h"
#include "device/DesktopUrlOpener.h"
#include "device/sim/AdSimulator.h"
#include "device/sim/SimulatedAnalyticsSdk.h"
#include "device/sim/SimulatedJavaBridge.h"
#include "engine/DurableWrite.h"
#include "engine/FakeHttpClient.h"
#include "engine/FilePreferences.h"
#include "engine/JavaBridge.h"
#include "engine/UrlOpener.h"
#include "framework/XPlayerPrefs.h"
#include "game/SystemWorld.h"

namespace app {

std::filesystem::path DefaultDataDirectory() {
  // An empty variable counts as unset: with XDG_DATA_HOME="" the choice falls to HOME, and with
  // neither usable to a folder under the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "starnotes";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "starnotes";
  return std::filesystem::current_path() / "starnotes-data";
}

Host::Host(HostOptions options) : options_(std::move(options)) {
  std::error_code ec;
  std::filesystem::create_directories(options_.data, ec);
  engine::RemoveStaleTemporaries(options_.data);
  const bool scripted = options_.time == TimeSource::Virtual;
  const std::filesystem::path data = options_.data;

  engine::WorldParts parts;
  parts.content = options_.content;
  parts.app.platform = options_.platform;
  parts.app.persistentDataPath = data;
  parts.app.privateFilesPath = data;
  if (scripted) {
    // A fixed start moment gives each scripted session the same dates. The plain pointer is taken
    // before the move, because the unique_ptr is empty after it.
    auto clock = std::make_unique<engine::ManualClock>(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    virtualClock_ = clock.get();
    parts.clock = std::move(clock);
  } else {
    parts.clock = std::make_unique<engine::SystemClock>();
  }
  parts.preferences = std::make_unique<engine::FilePreferences>(data / "preferences.json");
  parts.screen = engine::Screen(options_.screenWidth, options_.screenHeight);
  engine::DeviceParts& device = parts.device;
  // The factories run later than this and capture this; notifications_ and simulatedBridge_ stay
  // null until the world calls them.
  device.notifications = [this, data](engine::Engine& engine) {
    auto notifications = std::make_unique<device::DesktopNotifications>(engine, data);
    notifications_ = notifications.get();
    return notifications;
  };
  // A scripted session stays off the network: its answers would depend on the wall time of a
  // real server. Every request there fails as unreachable.
  device.http = [scripted](engine::Engine& engine) -> std::unique_ptr<engine::IHttpClient> {
    if (!scripted) return std::make_unique<device::CurlHttpClient>(engine);
    auto offline = std::make_unique<engine::FakeHttpClient>(engine);
    offline->RespondWith([](const engine::HttpRequest&) {
      engine::HttpResponse r;
      r.outcome = engine::HttpOutcome::Error;
      r.error = "offline: scripted sessions do not reach the network";
      return r;
    });
    return offline;
  };
  // A scripted session never opens a browser; it only records the addresses.
  device.urlOpener = [scripted]() -> std::unique_ptr<engine::IUrlOpener> {
    if (scripted) return std::make_unique<engine::RecordingUrlOpener>();
    return std::make_unique<device::DesktopUrlOpener>();
  };
  // The maker's Java libraries exist only on the simulated Android device.
  device.javaBridge = [this](engine::Engine& engine,
                             const engine::ContentRoot& content) -> std::unique_ptr<engine::IJavaBridge> {
    if (options_.platform != engine::RuntimePlatform::Android) return std::make_unique<engine::UnavailableJavaBridge>();
    auto bridge =
        std::make_unique<device::sim::SimulatedJavaBridge>(engine, device::sim::LoadSimulatedDeviceSettings(content));
    simulatedBridge_ = bridge.get();
    return bridge;
  };
  world_ = std::make_unique<engine::World>(std::move(parts));

  SystemParts system;
  // This test relies on the world having called the javaBridge factory while it was constructed.
  // Off Android the pointer is still null, so no advert simulator is made and system.admob keeps
  // its default.
  if (simulatedBridge_) {
    adSimulator_ = &world_->Keep(std::make_unique<device::sim::AdSimulator>(world_->Engine(), simulatedBridge_));
    system.admob = &adSimulator_->Admob();
  }
  analytics_ = &world_->Keep(std::make_unique<device::sim::SimulatedAnalyticsSdk>(
      data / std::string(device::sim::SimulatedAnalyticsSdk::kCallLogFileName)));
  system.analytics = analytics_;
  InstallSystemServices(*world_, system);
}

void Host::OnAdvertEvent(std::function<void(const std::string&)> show) {
  if (!adSimulator_) return;
  adSimulator_->SetEventListener(
      [show = std::move(show)](const device::sim::AdEventRecord& r) { show(device::sim::DescribeAdEvent(r)); });
}

void Host::OnAnalyticsCall(std::function<void(const std::string&)> show) {
  analytics_->SetCallListener([show = std::move(show)](const device::sim::AnalyticsCallRecord& call) {
    // The indent of -1 keeps the arguments on one line, and the replace handler puts a replacement
    // character where a string is not valid UTF-8 instead of throwing.
    show(call.method + " " + call.arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
}

void Host::SetNetworkReachable(bool reachable) {
  world_->App().reachability = reachable ? engine::NetworkReachability::ViaLocalAreaNetwork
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

// Shutdown goes first because it still needs the world's engine and preferences.
Host::~Host() {
  Shutdown();
  world_.reset();
}

void Host::SetScreenSize(int width, int height) {
  // The options are kept in step so that Options() reports the size now in use.
  options_.screenWidth = width;
  options_.screenHeight = height;
  world_->Screen().SetSize(width, height);
}

void Host::Start() {
  // From here on Shutdown also sends the pause and quit calls.
  started_ = true;
  RegisterGameScene(world_->Engine(), world_->Resources());
  world_->Engine().LoadScene(kGameSceneName);
}

void Host::Step(double seconds) { world_->Step(seconds); }

void Host::Shutdown() {
  // The flag makes a second call harmless, such as the destructor's after an explicit Shutdown.
  if (shutDown_) return;
  shutDown_ = true;
  if (started_) {
    world_->Engine().SendPause(true);
    world_->Engine().Quit();
    com::lumora::stagehand::XPlayerPrefs::Save();
  }
  // Saved last, so values set during the pause and quit calls are included. A host that was never
  // started does only this step.
  world_->Preferences().Save();
}

}  // namespace app
