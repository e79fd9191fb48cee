#pragma once
// The desktop host: one world built from the device parts of this machine (or the virtual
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
#include "engine/Log.h"
#include "engine/World.h"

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

namespace app {

enum class TimeSource { System, Virtual };

struct HostOptions {
  std::filesystem::path content;
  std::filesystem::path data;
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  TimeSource time = TimeSource::System;
  // The screen the simulated device reports, in pixels; a common phone unless told otherwise.
  int screenWidth = 1080;
  int screenHeight = 1920;
};

// The default data directory: $XDG_DATA_HOME/starnotes, or ~/.local/share/starnotes.
std::filesystem::path DefaultDataDirectory();

class Host {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit Host(HostOptions options);
  ~Host();

  engine::Engine& Engine() { return world_->Engine(); }
  const HostOptions& Options() const { return options_; }
  // The wall clock of a session on virtual time (only there).
  engine::ManualClock& VirtualClock() { return *virtualClock_; }
  engine::IPreferences& Preferences() { return world_->Preferences(); }
  engine::Resources& Resources() { return world_->Resources(); }
  engine::Input& Input() { return world_->Input(); }
  engine::Screen& Screen() { return world_->Screen(); }

  // Where native dialogs of the simulated device (alerts, the share sheet) are shown.
  void OnNativeDialog(std::function<void(const std::string& description)> show);
  // Where adverts (shown, their outcomes) and analytics calls of the simulated device are shown.
  void OnAdvertEvent(std::function<void(const std::string& description)> show);
  void OnAnalyticsCall(std::function<void(const std::string& description)> show);
  // The simulated advert networks (nullptr off the simulated Android device).
  device::sim::AdSimulator* Adverts() { return adSimulator_; }
  const device::DesktopNotifications& Notifications() const { return *notifications_; }
  // Network reachability as the game sees it.
  void SetNetworkReachable(bool reachable);
  // Where fired local notifications are shown.
  void OnNotification(std::function<void(int id, const std::string& title, const std::string& text)> show);

  // The screen size the device reports from now on (the camera fits itself to the screen of the
  // scene's start).
  void SetScreenSize(int width, int height);
  // Builds the game's first scene.
  void Start();
  bool Started() const { return started_; }
  // One frame; on virtual time the wall clock moves on by the same amount.
  void Step(double seconds = kFrame);
  // Pause and quit calls, then the preferences are saved.
  void Shutdown();
  // The process ends once this host is gone: its teardown may leave bulk memory to the system.
  void EndsTheProcess() { world_->Engine().SetEndsWithProcess(); }

 private:
  HostOptions options_;
  std::unique_ptr<engine::World> world_;
  // Parts the world keeps, for the host's listeners.
  engine::ManualClock* virtualClock_ = nullptr;
  device::DesktopNotifications* notifications_ = nullptr;
  device::sim::SimulatedJavaBridge* simulatedBridge_ = nullptr;
  device::sim::SimulatedAnalyticsSdk* analytics_ = nullptr;
  device::sim::AdSimulator* adSimulator_ = nullptr;
  bool started_ = false;
  bool shutDown_ = false;
};

}  // namespace app
