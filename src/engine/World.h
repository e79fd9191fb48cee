#pragma once
// The world builder: makes the engine and the platform services in dependency order, installs
// the class-wide providers through guards, and tears everything down in reverse. The host builds
// it from this machine's device parts (or their simulations), the test world from fakes; layers
// above add their own parts and guards to the same stack (see game/SystemWorld.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "engine/Provider.h"

namespace engine {

class ContentRoot;
class Engine;
class IHttpClient;
class IJavaBridge;
class INotifications;
class IUrlOpener;
class Input;
class Resources;

// The parts that differ between the device and a test; each factory runs once the engine exists
// (most of them deliver on its frame loop). An empty factory leaves the service absent.
struct DeviceParts {
  std::function<std::unique_ptr<IHttpClient>(Engine&)> http;
  std::function<std::unique_ptr<INotifications>(Engine&)> notifications;
  std::function<std::unique_ptr<IUrlOpener>()> urlOpener;
  std::function<std::unique_ptr<IJavaBridge>(Engine&, const ContentRoot&)> javaBridge;
};

struct WorldParts {
  std::filesystem::path content;  // the content root, only read
  AppInfo app;
  std::unique_ptr<IClock> clock;              // the wall clock the game sees
  std::unique_ptr<IPreferences> preferences;  // the platform preferences
  Screen screen;
  DeviceParts device;
};

class World {
 public:
  // Clock, preferences, content and application facts; the engine, installed as the running one;
  // resources and input; then the device parts.
  explicit World(WorldParts parts);
  // The scenes' objects first (their destruction calls may still use every service), then every
  // part and guard in reverse order of adding, the engine last but one, the clock last.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  engine::Engine& Engine() { return *engine_; }
  IClock& Clock() { return *clock_; }
  IPreferences& Preferences() { return *preferences_; }
  AppInfo& App() { return app_; }
  ContentRoot& Content() { return *content_; }
  engine::Resources& Resources() { return *resources_; }
  engine::Input& Input() { return *input_; }
  engine::Screen& Screen() { return screen_; }

  // One frame of the engine; a manual wall clock moves on by the same amount (the remainder below
  // a tick is carried, so whole seconds of frames move it exactly).
  void Step(double seconds);

  // Points the content root somewhere else.
  void SetContentRoot(const std::filesystem::path& root);

  // Keeps a part until the world goes, before everything added earlier.
  template <class T>
  T& Keep(std::unique_ptr<T> part) {
    T& kept = *part;
    teardown_.push_back(std::make_unique<Owned<T>>(std::move(part)));
    return kept;
  }
  // Installs the class-wide provider of T until the world goes.
  template <class T>
  void Provide(std::type_identity_t<T>& value) {
    Keep(std::make_unique<typename Provider<T>::Guard>(&value));
  }
  // Runs when the world goes, before everything added earlier goes; undoes a class-wide setting
  // that is not a provider.
  void AtTeardown(std::function<void()> undo);

 private:
  struct Part {
    virtual ~Part() = default;
  };
  template <class T>
  struct Owned : Part {
    explicit Owned(std::unique_ptr<T> p) : part(std::move(p)) {}
    std::unique_ptr<T> part;
  };
  struct Undo : Part {
    explicit Undo(std::function<void()> f) : undo(std::move(f)) {}
    ~Undo() override {
      if (undo) undo();
    }
    std::function<void()> undo;
  };

  std::unique_ptr<IClock> clock_;
  ManualClock* manualClock_ = nullptr;
  double tickRemainder_ = 0.0;
  std::unique_ptr<IPreferences> preferences_;
  AppInfo app_;
  std::unique_ptr<ContentRoot> content_;
  engine::Screen screen_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<Provider<engine::Engine>::Guard> current_;
  std::unique_ptr<engine::Resources> resources_;
  std::unique_ptr<engine::Input> input_;
  // Device parts and whatever the layers above add, in the order they came.
  std::vector<std::unique_ptr<Part>> teardown_;
};

}  // namespace engine
