#include "app/Host.h"

#include <cmath>
#include <cstdlib>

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
}

Host::~Host() {
  Shutdown();
  engine_.reset();
}

void Host::Start() {
  // The game's scenes join here as they are built; until then an empty main scene runs.
  engine_->CreateScene("Main");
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
  preferences_->Save();
}

}  // namespace app
