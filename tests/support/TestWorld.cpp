/*
 * Builds the test world from fakes, steps it at a fixed frame length and cleans up after it. The
 * log sink is registered before the world is built, so lines logged during construction are caught
 * too.
 */
#include "support/TestWorld.h"

#include <atomic>
#include <cmath>
#include <string>
#include <unistd.h>

namespace testing_support {
namespace {
std::filesystem::path MakeDataDir() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("starnotes-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a directory left by an earlier run may have this name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

TestWorld::TestWorld(engine::DeviceParts device)
    : log_(std::make_shared<engine::MemoryLogSink>()),
      logHandle_(engine::Log::AddSink(log_)),
      dataDir_(MakeDataDir()) {
  engine::WorldParts parts;
  parts.content = SN_DEFAULT_CONTENT;
  parts.app.platform = engine::RuntimePlatform::Android;
  parts.app.persistentDataPath = dataDir_;
  parts.app.privateFilesPath = dataDir_;
  auto clock = std::make_unique<engine::ManualClock>(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
  // Keep the raw pointer before the move below empties the unique_ptr.
  clock_ = clock.get();
  parts.clock = std::move(clock);
  auto preferences = std::make_unique<engine::MemoryPreferences>();
  preferences_ = preferences.get();
  parts.preferences = std::move(preferences);
  parts.device = std::move(device);
  world_ = std::make_unique<engine::World>(std::move(parts));
}

TestWorld::~TestWorld() {
  // The world goes first, so nothing in it still uses the directory being removed. The error code
  // keeps a failed removal from throwing out of the destructor.
  world_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::SetContentRoot(const std::filesystem::path& root) { world_->SetContentRoot(root); }

void TestWorld::RunFrames(int count) {
  for (int i = 0; i < count; ++i) world_->Step(kFrame);
}

// Rounds to the nearest frame: 0.5 seconds runs 30, 0.01 runs 1 and 0.005 runs none.
void TestWorld::Advance(double seconds) { RunFrames(static_cast<int>(std::llround(seconds / kFrame))); }

}  // namespace testing_support
