#pragma once
// A fresh world for one test, built by the world builder from fakes: manual wall clock,
// in-memory preferences, the game's content folder, no device parts unless given; captured log,
// a temporary data directory, and frame stepping at a fixed 60 frames a second.
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/MemoryPreferences.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace testing_support {

class TestWorld {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit TestWorld(engine::DeviceParts device = {});
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  engine::World& World() { return *world_; }
  engine::Engine& Engine() { return world_->Engine(); }
  engine::ManualClock& Clock() { return *clock_; }
  engine::MemoryPreferences& Preferences() { return *preferences_; }
  engine::AppInfo& App() { return world_->App(); }
  engine::MemoryLogSink& LogLines() { return *log_; }
  engine::ContentRoot& Content() { return world_->Content(); }
  engine::Resources& Resources() { return world_->Resources(); }
  engine::Input& Input() { return world_->Input(); }
  engine::Screen& Screen() { return world_->Screen(); }
  const std::filesystem::path& DataDir() const { return dataDir_; }

  // Steps frames; the wall clock moves on with them.
  void RunFrames(int count);
  // Runs whole frames for this many seconds (rounded to frames).
  void Advance(double seconds);
  // Log lines containing the text.
  bool Logged(std::string_view text) const { return log_->Contains(text); }

  // Points the content root somewhere else (default: the game's content folder).
  void SetContentRoot(const std::filesystem::path& root);

 private:
  std::shared_ptr<engine::MemoryLogSink> log_;
  engine::LogSinkHandle logHandle_;
  std::filesystem::path dataDir_;
  engine::ManualClock* clock_ = nullptr;
  engine::MemoryPreferences* preferences_ = nullptr;
  std::unique_ptr<engine::World> world_;
};

// A scene object with a probe-style component in one line.
template <class T, class... A>
T* Spawn(engine::Engine& engine, std::string name, A&&... args) {
  return engine.CreateObject(std::move(name)).AddComponent<T>(std::forward<A>(args)...);
}

}  // namespace testing_support
