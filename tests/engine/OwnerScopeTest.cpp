// Work that belongs to an owner ends the moment the owner reads as destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/OwnerScope.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class Idle : public Component {
  SN_COMPONENT(Idle)
};

TEST(OwnerScope, EndsItsWorkNewestFirstAndOnlyOnce) {
  std::vector<std::string> ended;
  OwnerScope scope;
  scope.Add(Subscription([&] { ended.push_back("first"); }));
  WorkHandle second = scope.Add(Subscription([&] { ended.push_back("second"); }));
  scope.Add(Subscription([&] { ended.push_back("third"); }));
  second.Cancel();
  EXPECT_FALSE(second.IsActive());
  // A stream that completed inside its subscribe call leaves nothing to end, and nothing is kept.
  EXPECT_FALSE(scope.Add(Subscription()).IsActive());
  EXPECT_EQ(scope.Size(), 2u);

  scope.End();
  scope.End();
  EXPECT_EQ(ended, (std::vector<std::string>{"second", "third", "first"}));
  EXPECT_FALSE(scope.IsOpen());

  // Work handed to a scope that has ended ends at once instead of waiting for nobody.
  WorkHandle late = scope.Add(Subscription([&] { ended.push_back("late"); }));
  EXPECT_EQ(ended.back(), "late");
  EXPECT_FALSE(late.IsActive());
}

TEST(OwnerScope, WorkEndingWhileTheScopeEndsCanTouchTheScope) {
  OwnerScope scope;
  WorkHandle other;
  int ended = 0;
  other = scope.Add(Subscription([&] { ++ended; }));
  scope.Add(Subscription([&] {
    other.Cancel();  // a disposal that ends a sibling
    scope.Add(Subscription([&] { ++ended; }));  // and one that adds more
    ++ended;
  }));
  scope.End();
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(scope.Size(), 0u);
}

TEST(OwnerScope, GuardedCallbackIsSilentOnceTheScopeEnded) {
  int calls = 0;
  std::function<void(int)> callback;
  {
    OwnerScope scope;
    callback = scope.Guard([&](int n) { calls += n; });
    callback(2);
  }
  callback(5);  // the scope itself has gone, the callback outlives it
  EXPECT_EQ(calls, 2);
}

// The timers, posted work, frame callbacks and routines of a component destroyed before they
// are due never run, in whichever phase the destruction happens.
TEST(OwnerScope, DestroyedComponentsWorkNeverRuns) {
  TestWorld world;
  Engine& engine = world.Engine();
  std::vector<std::string> ran;
  auto* component = engine.CreateObject("owner").AddComponent<Idle>();
  world.RunFrames(1);

  engine.AddTimer(component->Scope(), 0.5, [&] { ran.push_back("timer"); });
  engine.AddTimer(component->Scope(), 0.0, [&] { ran.push_back("unscaled"); }, TimeKind::Unscaled);
  engine.AddRepeatingTimer(component->Scope(), 0.1, [&] { ran.push_back("repeat"); });
  engine.EveryFrame(component->Scope(), FramePhase::LateUpdate, [&] { ran.push_back("late"); });
  engine.AtEndOfFrame(component->Scope(), [&] { ran.push_back("end"); });
  engine.StartRoutine(component->Scope(), [](std::vector<std::string>* out) -> Routine {
    co_await WaitSeconds{0.2};
    out->push_back("routine");
  }(&ran));
  // Posted before the destruction that comes as input of the next frame, like a load
  // completion whose owner is closed by a tap.
  engine.Post(component->Scope(), [&] { ran.push_back("posted"); });
  engine.QueueInput(engine.Scope(), [&] { engine.Destroy(*component); });
  EXPECT_GT(component->Scope().Size(), 0u);

  world.Advance(1.0);
  EXPECT_EQ(ran, std::vector<std::string>{});
}

TEST(OwnerScope, FinishedWorkLeavesItsScope) {
  TestWorld world;
  Engine& engine = world.Engine();
  auto* component = engine.CreateObject("owner").AddComponent<Idle>();
  int fired = 0;
  for (int i = 0; i < 100; ++i) engine.AddTimer(component->Scope(), 0.05, [&] { ++fired; });
  RoutineHandle routine = engine.StartRoutine(component->Scope(), []() -> Routine { co_await NextFrame{}; }());
  EXPECT_EQ(component->Scope().Size(), 101u);
  world.Advance(0.2);
  EXPECT_EQ(fired, 100);
  EXPECT_FALSE(routine.IsRunning());
  // A long-lived owner does not collect spent timers and routines.
  EXPECT_EQ(component->Scope().Size(), 0u);
}

TEST(OwnerScope, CancelledTimerDoesNotFireAndRepeatingTimerRunsWhileItsOwnerLives) {
  TestWorld world;
  Engine& engine = world.Engine();
  OwnerScope service;  // an engine service owns its work the same way
  int once = 0;
  int beats = 0;
  WorkHandle timer = engine.AddTimer(service, 0.1, [&] { ++once; });
  engine.AddRepeatingTimer(service, 0.1, [&] { ++beats; });
  timer.Cancel();
  world.Advance(0.55);
  EXPECT_EQ(once, 0);
  EXPECT_EQ(beats, 5);
  service.End();
  world.Advance(0.5);
  EXPECT_EQ(beats, 5);
}

TEST(OwnerScope, RoutineOfAnEndedScopeStopsAndItsHandleSaysSo) {
  TestWorld world;
  Engine& engine = world.Engine();
  auto scope = std::make_unique<OwnerScope>();
  int steps = 0;
  RoutineHandle routine = engine.StartRoutine(*scope, [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame{};
    }
  }(&steps));
  world.RunFrames(3);
  EXPECT_TRUE(routine.IsRunning());
  scope.reset();
  const int before = steps;
  world.RunFrames(3);
  EXPECT_EQ(steps, before);
  EXPECT_FALSE(routine.IsRunning());
}

TEST(OwnerScope, HandlesOutliveTheEngineSafely) {
  RoutineHandle routine;
  OwnerScope outside;
  {
    TestWorld world;
    routine = world.Engine().StartRoutine(outside, []() -> Routine {
      for (;;) co_await NextFrame{};
    }());
    world.Engine().AddTimer(outside, 5.0, [] {});
    EXPECT_TRUE(routine.IsRunning());
  }
  EXPECT_FALSE(routine.IsRunning());
  outside.End();  // ends work in an engine that has gone: nothing to touch
}

}  // namespace
