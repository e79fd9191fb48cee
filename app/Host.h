#pragma once
// The desktop host: one engine with the platform services of this machine (or the virtual
// ones of a scripted session), and the game's scenes.
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Clock.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/FilePreferences.h"
#include "engine/Log.h"

namespace device {
class DesktopNotifications;
class DesktopUrlOpener;
class CurlHttpClient;
namespace sim {
class SimulatedJavaBridge;
class SimulatedAnalyticsSdk;
class AdSimulator;
}  // namespace sim
}  // namespace device
namespace engine {
class IJavaBridge;
class IUrlOpener;
class IHttpClient;
}

namespace app {

enum class TimeSource { System, Virtual };

struct HostOptions {
  std::filesystem::path content;
  std::filesystem::path data;
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  TimeSource time = TimeSource::System;
};

// The default data directory: $XDG_DATA_HOME/starnotes, or ~/.local/share/starnotes.
std::filesystem::path DefaultDataDirectory();

class Host {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit Host(HostOptions options);
  ~Host();

  engine::Engine& Engine() { return *engine_; }
  const HostOptions& Options() const { return options_; }
  engine::ManualClock& VirtualClock() { return virtualClock_; }
  engine::IPreferences& Preferences() { return *preferences_; }
  engine::Resources& Resources() { return *resources_; }
  engine::Input& Input() { return *input_; }

  // Where native dialogs of the simulated device (alerts, the share sheet) are shown.
  void OnNativeDialog(std::function<void(const std::string& description)> show);
  // Where adverts (shown, their outcomes) and analytics calls of the simulated device are shown.
  void OnAdvertEvent(std::function<void(const std::string& description)> show);
  void OnAnalyticsCall(std::function<void(const std::string& description)> show);
  // The simulated advert networks (nullptr off the simulated Android device).
  device::sim::AdSimulator* Adverts() { return adSimulator_.get(); }
  const device::DesktopNotifications& Notifications() const { return *notifications_; }
  // Network reachability as the game sees it.
  void SetNetworkReachable(bool reachable);
  // Where fired local notifications are shown.
  void OnNotification(std::function<void(int id, const std::string& title, const std::string& text)> show);

  // Builds the game's first scene.
  void Start();
  // One frame; on virtual time the wall clock moves on by the same amount.
  void Step(double seconds = kFrame);
  // Pause and quit calls, then the preferences are saved.
  void Shutdown();

 private:
  HostOptions options_;
  engine::ManualClock virtualClock_;
  engine::SystemClock systemClock_;
  engine::AppInfo app_;
  std::unique_ptr<engine::ContentRoot> content_;
  std::unique_ptr<engine::FilePreferences> preferences_;
  engine::Screen screen_{1080, 1920};
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Resources> resources_;
  std::unique_ptr<engine::Input> input_;
  std::unique_ptr<device::DesktopNotifications> notifications_;
  std::unique_ptr<engine::IUrlOpener> urlOpener_;
  std::unique_ptr<engine::IHttpClient> http_;
  std::unique_ptr<device::sim::SimulatedJavaBridge> simulatedBridge_;
  std::unique_ptr<engine::IJavaBridge> unavailableBridge_;
  std::unique_ptr<device::sim::SimulatedAnalyticsSdk> analytics_;
  std::unique_ptr<device::sim::AdSimulator> adSimulator_;
  double tickRemainder_ = 0.0;
  bool shutDown_ = false;
};

}  // namespace app
