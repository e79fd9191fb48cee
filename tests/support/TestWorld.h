#pragma once
// A fresh engine for one test: manual wall clock, in-memory preferences, captured log,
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

namespace testing_support {

class TestWorld {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  TestWorld();
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  engine::Engine& Engine() { return *engine_; }
  engine::ManualClock& Clock() { return clock_; }
  engine::MemoryPreferences& Preferences() { return preferences_; }
  engine::AppInfo& App() { return app_; }
  engine::MemoryLogSink& LogLines() { return *log_; }
  engine::ContentRoot& Content() { return *content_; }
  engine::Resources& Resources() { return *resources_; }
  engine::Input& Input() { return *input_; }
  engine::Screen& Screen() { return screen_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }

  // Steps frames; the wall clock moves on with game frames' unscaled time.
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
  engine::ManualClock clock_;
  engine::MemoryPreferences preferences_;
  engine::AppInfo app_;
  std::unique_ptr<engine::ContentRoot> content_;
  std::filesystem::path dataDir_;
  engine::Screen screen_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Resources> resources_;
  std::unique_ptr<engine::Input> input_;
  double tickRemainder_ = 0.0;
};

// A scene object with a probe-style component in one line.
template <class T, class... A>
T* Spawn(engine::Engine& engine, std::string name, A&&... args) {
  return engine.CreateObject(std::move(name)).AddComponent<T>(std::forward<A>(args)...);
}

}  // namespace testing_support
