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
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

TestWorld::TestWorld()
    : log_(std::make_shared<engine::MemoryLogSink>()),
      logHandle_(engine::Log::AddSink(log_)),
      clock_(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0)),
      content_(std::make_unique<engine::ContentRoot>(SN_DEFAULT_CONTENT)),
      dataDir_(MakeDataDir()),
      engine_(std::make_unique<engine::Engine>()) {
  app_.platform = engine::RuntimePlatform::Android;
  app_.persistentDataPath = dataDir_;
  app_.privateFilesPath = dataDir_;
  auto& services = engine_->Services();
  services.clock = &clock_;
  services.preferences = &preferences_;
  services.app = &app_;
  services.content = content_.get();
  services.screen = &screen_;
  resources_ = std::make_unique<engine::Resources>(*engine_);
  input_ = std::make_unique<engine::Input>(*engine_);
  services.resources = resources_.get();
  services.input = input_.get();
}

TestWorld::~TestWorld() {
  // Objects go first: their destruction calls may still use resources and input.
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::SetContentRoot(const std::filesystem::path& root) {
  content_ = std::make_unique<engine::ContentRoot>(root);
  engine_->Services().content = content_.get();
}

void TestWorld::RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    // Carry the rounding remainder so that 60 frames move the clock by exactly one second.
    tickRemainder_ += kFrame * 1e7;
    const auto ticks = static_cast<int64_t>(std::floor(tickRemainder_ + 1e-6));
    tickRemainder_ -= static_cast<double>(ticks);
    clock_.Advance(engine::TimeSpan::FromTicks(ticks));
    engine_->Step(kFrame);
  }
}

void TestWorld::Advance(double seconds) { RunFrames(static_cast<int>(std::llround(seconds / kFrame))); }

}  // namespace testing_support
