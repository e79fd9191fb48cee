/*
 * Builds an engine and the services around it, runs its frames and takes it all apart again. The
 * constructor lends raw pointers to the engine's Services() while the World keeps ownership, so a
 * pointer there is good only as long as the member or teardown entry behind it. Optional device
 * parts go through Keep onto the teardown stack, which the destructor empties from the top before
 * it releases the core members.
 */
#include "engine/World.h"

#include <cmath>

#include "engine/Clock.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/JavaBridge.h"
#include "engine/Notifications.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/UrlOpener.h"

namespace engine {

World::World(WorldParts parts)
    : clock_(std::move(parts.clock)),
      preferences_(std::move(parts.preferences)),
      app_(std::move(parts.app)),
      content_(std::make_unique<ContentRoot>(std::move(parts.content))),
      screen_(parts.screen),
      engine_(std::make_unique<engine::Engine>()),
      current_(std::make_unique<Provider<engine::Engine>::Guard>(engine_.get())) {
  // Null for other kinds of clock, and Step then leaves the clock alone.
  manualClock_ = dynamic_cast<ManualClock*>(clock_.get());
  Platform& services = engine_->Services();
  services.clock = clock_.get();
  services.preferences = preferences_.get();
  services.app = &app_;
  services.content = content_.get();
  services.screen = &screen_;
  resources_ = std::make_unique<engine::Resources>(*engine_);
  input_ = std::make_unique<engine::Input>(*engine_);
  services.resources = resources_.get();
  services.input = input_.get();

  auto plug = [this](auto part) { return part ? &Keep(std::move(part)) : nullptr; };
  DeviceParts& device = parts.device;
  if (device.http) services.http = plug(device.http(*engine_));
  if (device.notifications) services.notifications = plug(device.notifications(*engine_));
  if (device.urlOpener) services.urlOpener = plug(device.urlOpener());
  if (device.javaBridge) services.javaBridge = plug(device.javaBridge(*engine_, *content_));
}

World::~World() {
  engine_->DestroyAllObjects();
  while (!teardown_.empty()) teardown_.pop_back();
  Platform& services = engine_->Services();
  services.http = nullptr;
  services.notifications = nullptr;
  services.urlOpener = nullptr;
  services.javaBridge = nullptr;
  services.input = nullptr;
  input_.reset();
  services.resources = nullptr;
  resources_.reset();
  // The guard was given the raw engine pointer, so it goes before the engine.
  current_.reset();
  engine_.reset();
  content_.reset();
  preferences_.reset();
  clock_.reset();
}

void World::Step(double seconds) {
  if (manualClock_) {
    tickRemainder_ += seconds * 1e7;
    // At 1/60 s a frame is 166666.67 ticks: three frames advance 166666, 166667 and 166667, 500000
    // in all. The 1e-6 keeps a sum that rounding left just under a whole tick from losing that
    // tick.
    const auto ticks = static_cast<int64_t>(std::floor(tickRemainder_ + 1e-6));
    tickRemainder_ -= static_cast<double>(ticks);
    manualClock_->Advance(TimeSpan::FromTicks(ticks));
  }
  engine_->Step(seconds);
}

void World::SetContentRoot(const std::filesystem::path& root) {
  content_ = std::make_unique<ContentRoot>(root);
  // The assignment destroyed the old root, so the service pointer must follow.
  engine_->Services().content = content_.get();
}

void World::AtTeardown(std::function<void()> undo) { teardown_.push_back(std::make_unique<Undo>(std::move(undo))); }

}  // namespace engine
