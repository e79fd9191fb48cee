// The world builder: what it makes, what it installs, and the order it tears down in.
#include "engine/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/MemoryPreferences.h"
#include "engine/UrlOpener.h"

namespace {

using Trace = std::vector<std::string>;

// Notes its going, and what of the world it still sees then.
class Witness {
 public:
  // The engine pointer is borrowed and may stay null. When it is given, the destructor calls into
  // that engine, so such a witness has to go before the engine does.
  Witness(Trace& trace, std::string name, engine::Engine* engine = nullptr)
      : trace_(trace), name_(std::move(name)), engine_(engine) {}
  ~Witness() {
    std::string line = name_ + " goes";
    if (engine_) line += engine_->Services().resources ? " (resources there)" : " (resources gone)";
    trace_.push_back(line);
  }

 private:
  Trace& trace_;
  std::string name_;
  engine::Engine* engine_;
};

class WitnessOpener : public engine::RecordingUrlOpener {
 public:
  // No engine is passed, so the line is a bare "url opener goes" and asks nothing of an engine
  // that is itself being torn down.
  explicit WitnessOpener(Trace& trace) : witness_(trace, "url opener") {}

 private:
  Witness witness_;
};

class DestroyProbe : public engine::Component {
  SN_COMPONENT(DestroyProbe)
 public:
  explicit DestroyProbe(Trace& trace) : trace_(trace) {}
  // Reads the device service from inside the destroy callback, so a teardown that dropped the
  // devices before the objects would show up as "device gone".
  void OnDestroyed() override {
    trace_.push_back(GetEngine().Services().urlOpener ? "object goes (device there)" : "object goes (device gone)");
  }

 private:
  Trace& trace_;
};

struct Slot {};

// The opener factory holds the trace by reference and the opener writes to it when destroyed, so a
// test has to declare its trace before the world. No http factory is set, which the null http
// check relies on.
engine::WorldParts Parts(Trace& trace) {
  engine::WorldParts parts;
  parts.clock = std::make_unique<engine::ManualClock>(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
  parts.preferences = std::make_unique<engine::MemoryPreferences>();
  parts.device.urlOpener = [&trace] { return std::make_unique<WitnessOpener>(trace); };
  return parts;
}

TEST(World, MakesTheServicesAndTearsDownInReverse) {
  Trace trace;
  {
    engine::World world(Parts(trace));
    engine::Engine& engine = world.Engine();
    const engine::Platform& services = engine.Services();
    EXPECT_EQ(services.clock, &world.Clock());
    EXPECT_EQ(services.preferences, &world.Preferences());
    EXPECT_EQ(services.app, &world.App());
    EXPECT_EQ(services.content, &world.Content());
    EXPECT_EQ(services.resources, &world.Resources());
    EXPECT_EQ(services.input, &world.Input());
    EXPECT_EQ(services.screen, &world.Screen());
    EXPECT_NE(services.urlOpener, nullptr);
    EXPECT_EQ(services.http, nullptr) << "no factory, no service";

    world.Keep(std::make_unique<Witness>(trace, "first part", &engine));
    world.AtTeardown([&trace] { trace.push_back("undo"); });
    world.Keep(std::make_unique<Witness>(trace, "last part", &engine));
    engine.CreateObject("probe").AddComponent<DestroyProbe>(trace);
    engine::SceneObject& kept = engine.CreateObject("kept");
    engine.KeepAcrossScenes(kept);
    kept.AddComponent<DestroyProbe>(trace);
  }
  // Keep and AtTeardown share one undo order: registered as first part, undo, last part, they run
  // back as last part, undo, first part. Both scene objects, the one kept across scenes included,
  // go before these, and the opener goes after them.
  EXPECT_EQ(trace, (Trace{"object goes (device there)", "object goes (device there)", "last part goes (resources there)",
                          "undo", "first part goes (resources there)", "url opener goes"}));
}

TEST(World, InstallsItsEngineAsTheCurrentOneForItsLife) {
  Trace trace;
  EXPECT_EQ(engine::Engine::Current(), nullptr);
  {
    engine::World outer(Parts(trace));
    EXPECT_EQ(engine::Engine::Current(), &outer.Engine());
    {
      engine::World inner(Parts(trace));
      EXPECT_EQ(engine::Engine::Current(), &inner.Engine());
    }
    EXPECT_EQ(engine::Engine::Current(), &outer.Engine()) << "the inner world puts the outer one back";
  }
  EXPECT_EQ(engine::Engine::Current(), nullptr);
}

TEST(World, ProvidersAreUndoneInReverse) {
  Trace trace;
  Slot a;
  Slot b;
  {
    engine::World world(Parts(trace));
    world.Provide<Slot>(a);
    EXPECT_EQ(engine::Provider<Slot>::Get(), &a);
    {
      // This guard ends first and puts a back while the world still lives. The world's own
      // teardown then puts back the null from before it.
      engine::Provider<Slot>::Guard nested(&b);
      EXPECT_EQ(engine::Provider<Slot>::Get(), &b);
    }
    EXPECT_EQ(engine::Provider<Slot>::Get(), &a);
  }
  EXPECT_EQ(engine::Provider<Slot>::Get(), nullptr);
}

TEST(World, AGuardEndingOutOfOrderLeavesTheNewerOneInstalled) {
  Slot a;
  Slot b;
  auto older = std::make_unique<engine::Provider<Slot>::Guard>(&a);
  auto newer = std::make_unique<engine::Provider<Slot>::Guard>(&b);
  // b was installed after a, so ending a's guard must not touch the slot. Once b's guard ends too,
  // a no longer has a guard of its own, and the slot becomes null instead of pointing back at a.
  older.reset();
  EXPECT_EQ(engine::Provider<Slot>::Get(), &b);
  newer.reset();
  EXPECT_EQ(engine::Provider<Slot>::Get(), nullptr) << "the older one does not come back";
}

TEST(World, AManualClockMovesWithTheFrames) {
  Trace trace;
  engine::World world(Parts(trace));
  const engine::DateTime start = world.Clock().Now();
  // A sixtieth of a second is not a whole number of ticks, so cutting each step down separately
  // would lose a little 60 times and miss the exact 1.0 below.
  for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
  EXPECT_EQ((world.Clock().Now() - start).TotalSeconds(), 1.0) << "the remainder below a tick is carried";
  EXPECT_EQ(world.Engine().Time().frameCount, 60);
}

}  // namespace
