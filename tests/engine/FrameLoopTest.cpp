// The frame's four phases and what each one sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameStreams.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Gives the word that tags a log entry. The default case covers calls made between frames, so
// anything a test does outside RunFrames shows up as "idle".
std::string PhaseName(FramePhase p) {
  switch (p) {
    case FramePhase::Input: return "input";
    case FramePhase::Update: return "update";
    case FramePhase::LateUpdate: return "late";
    case FramePhase::EndOfFrame: return "end";
    default: return "idle";
  }
}

// Records every engine call it receives as "frame:phase:call".
class Probe : public Component {
  SN_COMPONENT(Probe)
 public:
  // The log is borrowed, not owned. It has to outlive the component, because OnDestroyed still
  // writes to it.
  explicit Probe(std::vector<std::string>* log) : log_(log) {}
  // Reads the frame count and phase from the engine at the moment of the call, so an entry such as
  // "2:end:disable" records when the call came and not just that it came. Tests also call it from
  // timers, callbacks and routines to place these in the same timeline.
  void Note(const std::string& what) {
    log_->push_back(std::to_string(GetEngine().Time().frameCount) + ":" + PhaseName(GetEngine().Phase()) + ":" + what);
  }
  void OnCreate() override { Note("create"); }
  void OnStart() override { Note("start"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDestroyed() override { Note("destroyed"); }

 private:
  std::vector<std::string>* log_;
};

// The order of the members matters. They are destroyed in reverse, so `log` must stay declared
// before `world`, and `engine` must follow `world` because it is bound to a reference taken from
// it.
class FrameLoopTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the world: components note their destruction
  TestWorld world;
  Engine& engine = world.Engine();
};

// Create and enable run inside Spawn, before a frame has started, hence frame 0 and "idle". Start
// is held back until the update phase of the next frame and comes just before the component's
// first update.
TEST_F(FrameLoopTest, ComponentCallsFollowThePhases) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  EXPECT_EQ(log, (std::vector<std::string>{"0:idle:create", "0:idle:enable"}));
  // Clearing between steps leaves each expectation with just the calls made since the last one.
  log.clear();
  world.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"1:update:start", "1:update:update", "1:late:late"}));
  log.clear();
  probe->Owner().Destroy();
  // The handle is built from the raw pointer after Destroy. The component has not yet had its
  // destruction calls, which come in frame 2, but a handle to it already reads as empty.
  EXPECT_FALSE(Handle<Probe>(probe));
  world.RunFrames(1);
  // No update calls for a destroyed component; its destruction calls come at the end of the frame.
  EXPECT_EQ(log, (std::vector<std::string>{"2:end:disable", "2:end:destroyed"}));
}

// The timer is added before the click, yet the click must be logged first, so the table shows the
// order of the phases and not the order of registration. The timer's delay of half a frame makes
// it due in the very next frame.
TEST_F(FrameLoopTest, TableOfWhatEachPhaseSees) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  world.RunFrames(1);
  log.clear();

  // Frame 2 is the one observed: everything is arranged during frame 1's idle time.
  engine.AddTimer(engine.Scope(), TestWorld::kFrame * 0.5, [&] { probe->Note("timer"); });
  auto* button = engine.CreateObject("button").AddComponent<Button>();
  button->OnClickAsObservable().Subscribe([&](const Unit&) { probe->Note("click"); }).AddTo(button);
  button->Click();
  engine.Post(engine.Scope(), [&] { probe->Note("completion"); });
  engine.EveryFrame(probe->Scope(), FramePhase::LateUpdate, [&] { probe->Note("after-late"); });
  // The lambda captures nothing and gets the probe as an argument. Coroutine parameters are copied
  // into the coroutine's own state, while captures would live in the temporary lambda, which is
  // gone by the time the routine resumes.
  probe->StartRoutine([](Probe* p) -> Routine {
    co_await NextFrame{};
    p->Note("next-frame-routine");
    co_await EndOfFrame{};
    p->Note("end-of-frame-routine");
  }(probe));
  // Spawned after the probe, so its update and late calls follow the probe's. It is also the one
  // component that has not started yet when frame 2 begins.
  auto* victim = testing_support::Spawn<Probe>(engine, "victim", &log);
  // Drops the create and enable entries that spawning the victim has just logged.
  log.clear();
  // Asking for destruction from within the end-of-frame phase is early enough: the victim's
  // disable and destroyed calls still come in frame 2, after this callback.
  engine.AtEndOfFrame(engine.Scope(), [&] {
    probe->Note("end-of-frame-callback");
    victim->Owner().Destroy();
  });
  world.RunFrames(1);

  // There is one start entry and not two, because the probe started in frame 1. The two "update"
  // lines look alike, as do the two "late" lines, since entries carry no component name.
  const std::vector<std::string> expected = {
      "2:input:click",               // input first
      "2:input:timer",               // then timers that are due
      "2:input:completion",          // then completions posted to the main thread
      "2:update:start",              // the victim's start call, before any update
      "2:update:update",             // probe
      "2:update:update",             // victim
      "2:update:next-frame-routine", // routines waiting for the next frame, after the updates
      "2:late:late",
      "2:late:late",
      "2:late:after-late",           // per-frame callbacks after the late updates
      "2:end:end-of-frame-routine",
      "2:end:end-of-frame-callback",
      "2:end:disable",               // destruction completes last
      "2:end:destroyed",
  };
  EXPECT_EQ(log, expected);
}

// Destroying the middle object hides its whole subtree: the path through it, the leaf below it and
// the leaf's component stop being found although no frame has run. The child count lags behind,
// staying at 1 until the end of the next frame.
TEST_F(FrameLoopTest, DestroyedObjectIsGoneFromLookupsAtOnce) {
  auto& parent = engine.CreateObject("parent");
  auto& child = parent.CreateChild("child");
  child.CreateChild("leaf").AddComponent<Probe>(&log);
  ASSERT_EQ(parent.Find("child/leaf")->Name(), "leaf");
  ASSERT_NE(engine.FindComponentOfType<Probe>(), nullptr);
  child.Destroy();
  EXPECT_EQ(parent.Find("child"), nullptr);
  EXPECT_EQ(parent.Find("child/leaf"), nullptr);
  EXPECT_EQ(engine.FindComponentOfType<Probe>(), nullptr);
  EXPECT_EQ(parent.ChildCount(), 1u) << "memory is freed at the end of the frame";
  world.RunFrames(1);
  EXPECT_EQ(parent.ChildCount(), 0u);
}

// Lookups by type see components as they come, go, and change activity, oldest first; a
// derived type is found as its base as well.
class LoudProbe : public Probe {
  SN_COMPONENT(LoudProbe)
 public:
  using Probe::Probe;
};

TEST_F(FrameLoopTest, LookupsByTypeFollowComponentsAsTheyComeAndGo) {
  auto* a = testing_support::Spawn<Probe>(engine, "a", &log);
  EXPECT_EQ(engine.FindComponentsOfType<Probe>(), (std::vector<Probe*>{a}));
  EXPECT_EQ(engine.FindComponentOfType<LoudProbe>(), nullptr);
  auto* b = testing_support::Spawn<LoudProbe>(engine, "b", &log);
  EXPECT_EQ(engine.FindComponentsOfType<Probe>(), (std::vector<Probe*>{a, b}));
  EXPECT_EQ(engine.FindComponentOfType<LoudProbe>(), b);

  // By default the lookup skips components on inactive objects, so b becomes the oldest match.
  // With Inactive::Include the older a is found again.
  a->Owner().SetActive(false);
  EXPECT_EQ(engine.FindComponentOfType<Probe>(), b);
  EXPECT_EQ(engine.FindComponentOfType<Probe>(Inactive::Include), a);
  a->Owner().SetActive(true);

  b->Owner().Destroy();
  EXPECT_EQ(engine.FindComponentsOfType<Probe>(), (std::vector<Probe*>{a})) << "gone at once";
  // Running a frame completes b's destruction before c is spawned. The lookups must then give c
  // for the derived type and place it after a for the base type, with nothing left of b.
  world.RunFrames(1);
  EXPECT_EQ(engine.FindComponentOfType<LoudProbe>(), nullptr);
  auto* c = testing_support::Spawn<LoudProbe>(engine, "c", &log);
  EXPECT_EQ(engine.FindComponentsOfType<Probe>(), (std::vector<Probe*>{a, c}));
  EXPECT_EQ(engine.FindComponentOfType<LoudProbe>(), c);
}

// The destruction is due after 0.5 s of game time. The first step uses 0.25 s, the full second at
// time scale 0 adds nothing, and the last 0.3 s brings the total to 0.55 s, past the limit.
TEST_F(FrameLoopTest, DelayedDestroyUsesGameTime) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  Handle<Probe> handle(probe);
  engine.Destroy(probe->Owner(), 0.5);
  world.Advance(0.25);
  engine.SetTimeScale(0);
  world.Advance(1.0);
  EXPECT_TRUE(handle) << "game time stood still";
  engine.SetTimeScale(1);
  world.Advance(0.3);
  EXPECT_FALSE(handle);
}

// A period of 0.1 s is about 6 frames, so rounding can make a firing fall one frame late. If that
// excess were dropped, firings could drift to every 7th frame, about 85 in 600 frames. Carrying it
// over keeps the count at 10.0 / 0.1 = 100.
TEST_F(FrameLoopTest, RepeatingTimerCarriesOvershootForward) {
  int fired = 0;
  WorkHandle beat = engine.AddRepeatingTimer(engine.Scope(), 0.1, [&] { ++fired; });
  world.Advance(10.0);  // 600 frames of 1/60 s
  EXPECT_EQ(fired, 100);
  beat.Cancel();
  // One more second would bring about 10 more firings if the cancelled timer were still running.
  world.Advance(1.0);
  EXPECT_EQ(fired, 100);
}

TEST_F(FrameLoopTest, IntervalStreamEndsWithItsOwner) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  int ticks = 0;
  // AddTo ties the subscription to the probe and not to the test. Destroying the probe's object
  // therefore ends the ticks at 5, where another half second would otherwise bring about 5 more.
  Interval(engine, 0.1).Subscribe([&](const int64_t&) { ++ticks; }).AddTo(probe);
  world.Advance(0.5);
  EXPECT_EQ(ticks, 5);
  probe->Owner().Destroy();
  world.Advance(0.5);
  EXPECT_EQ(ticks, 5);
}

// Names its per-frame calls; may act once, from its next update.
class Actor : public Component {
  SN_COMPONENT(Actor)
 public:
  Actor(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  // Logs before acting, so the component's own entry precedes whatever the action causes. The
  // action is moved into a local first, so it stays alive during the call even if the call assigns
  // `act_` again.
  void OnUpdate() override {
    log_->push_back(name_ + ".update");
    if (auto act = std::move(act_)) act();
  }
  void OnLateUpdate() override { log_->push_back(name_ + ".late"); }
  // Public so that a test can plant an action between frames. The tests' lambdas capture their
  // locals by reference, so the action has to run before the test body ends.
  std::function<void()> act_;

 protected:
  std::vector<std::string>* log_;
  std::string name_;
};

// The update call comes from a base class; the type itself declares no per-frame call.
class InheritsUpdate : public Actor {
  SN_COMPONENT(InheritsUpdate)
 public:
  using Actor::Actor;
};

// A late call only.
class LateOnly : public Component {
  SN_COMPONENT(LateOnly)
 public:
  explicit LateOnly(std::vector<std::string>* log) : log_(log) {}
  void OnLateUpdate() override { log_->push_back("late-only.late"); }

 private:
  std::vector<std::string>* log_;
};

TEST_F(FrameLoopTest, ChangesDuringAnUpdateApplyAtOnceAndNewComponentsWaitForTheNextFrame) {
  // Creation order decides update order. `a` comes first so that its action runs while b, c, d and
  // i are still waiting for their turn in the same walk.
  auto* a = engine.CreateObject("a").AddComponent<Actor>(&log, "a");
  auto* b = engine.CreateObject("b").AddComponent<Actor>(&log, "b");
  auto* c = engine.CreateObject("c").AddComponent<Actor>(&log, "c");
  SceneObject& parent = engine.CreateObject("parent");
  // d is the child of an otherwise empty object, which lets the test switch it off through its
  // parent and not directly.
  auto* d = parent.CreateChild("d").AddComponent<Actor>(&log, "d");
  auto* inherits = engine.CreateObject("i").AddComponent<InheritsUpdate>(&log, "i");
  engine.CreateObject("late-only").AddComponent<LateOnly>(&log);
  world.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "c.update", "d.update", "i.update", "a.late",
                                           "b.late", "c.late", "d.late", "i.late", "late-only.late"}));

  // Four kinds of change in one action: a new component, a disabled one, a destroyed one and one
  // whose parent is deactivated. The last three lose both their update and their late call in this
  // very frame, while the new one gets neither until the next.
  a->act_ = [&] {
    engine.CreateObject("e").AddComponent<Actor>(&log, "e");
    b->SetEnabled(false);
    c->Owner().Destroy();
    parent.SetActive(false);
  };
  log.clear();
  world.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "i.update", "a.late", "i.late", "late-only.late"}));

  // Creation order holds once the destroyed one has left and the others come back.
  b->SetEnabled(true);
  parent.SetActive(true);
  inherits->Owner().Destroy();
  log.clear();
  world.RunFrames(1);
  // b and d return to their old places and not to the end. e was created after the late-only
  // component, so "e.late" comes behind "late-only.late".
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "d.update", "e.update", "a.late", "b.late",
                                           "d.late", "late-only.late", "e.late"}));
  (void)d;
}

// Enough components added by one call to make the per-frame lists grow many times over: the walk
// in progress is not disturbed, and the new ones (but those destroyed at once) join from the next
// frame in creation order.
TEST_F(FrameLoopTest, ManyComponentsAddedDuringAnUpdateJoinTheNextFrameInOrder) {
  auto* first = engine.CreateObject("first").AddComponent<Actor>(&log, "first");
  engine.CreateObject("second").AddComponent<Actor>(&log, "second");
  world.RunFrames(1);
  first->act_ = [&] {
    // Indexes 2, 5, 8 and so on are destroyed right after being created. Of the 300 added
    // components 100 go and 200 remain to join the next frame.
    for (int i = 0; i < 300; ++i) {
      SceneObject& added = engine.CreateObject("added");
      added.AddComponent<Actor>(&log, std::to_string(i));
      if (i % 3 == 2) added.Destroy();
    }
  };
  log.clear();
  world.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first.update", "second.update", "first.late", "second.late"}));
  log.clear();
  world.RunFrames(1);
  std::vector<std::string> expected = {"first.update", "second.update"};
  // Builds the expected calls in two passes. In the ".update" pass the list holds 2 entries, so no
  // late calls are inserted; in the ".late" pass it holds 202, so the late calls of the two older
  // components go in ahead of those of the added ones.
  for (const char* call : {".update", ".late"}) {
    if (expected.size() > 2) expected.insert(expected.end(), {"first.late", "second.late"});
    for (int i = 0; i < 300; ++i)
      if (i % 3 != 2) expected.push_back(std::to_string(i) + call);
  }
  EXPECT_EQ(log, expected);
}

TEST_F(FrameLoopTest, DeactivationStopsUpdatesAndRoutines) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  int steps = 0;
  auto routine = probe->StartRoutine([](int* steps) -> Routine {
    for (;;) {
      ++*steps;
      co_await NextFrame{};
    }
  }(&steps));
  world.RunFrames(3);
  // The routine runs up to its first wait as soon as it is started, which gives one step, and
  // three frames give three more.
  EXPECT_EQ(steps, 4);
  probe->Owner().SetActive(false);
  // Deactivating the object ends the routine outright; it does not merely pause it.
  EXPECT_FALSE(routine.IsRunning());
  log.clear();
  world.RunFrames(3);
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(log.empty());
  probe->Owner().SetActive(true);
  // Reactivation calls enable at once, outside a frame. Create and start do not come a second
  // time, since the component had both before it was switched off.
  EXPECT_EQ(log, (std::vector<std::string>{"6:idle:enable"}));
}

// An inactive object holds back the first calls of its component, however many frames pass.
// Activation then makes create and enable run on the spot, after frame 2, and start waits for the
// update phase of frame 3, as for a component spawned normally.
TEST_F(FrameLoopTest, ComponentOnInactiveObjectIsCreatedWhenActivated) {
  auto& object = engine.CreateObject("sleeper");
  object.SetActive(false);
  object.AddComponent<Probe>(&log);
  world.RunFrames(2);
  EXPECT_TRUE(log.empty());
  object.SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"2:idle:create", "2:idle:enable", "3:update:start", "3:update:update",
                                           "3:late:late"}));
}

TEST_F(FrameLoopTest, CreationBatchDefersCreateUntilFieldsAreSet) {
  auto& object = engine.CreateObject("batch");
  {
    // The batch works by scope: while it lives, AddComponent returns without the create call, and
    // the held-back create and enable calls run when it is destroyed at the closing brace. No
    // frame is needed for them.
    CreationBatch batch(engine);
    object.AddComponent<Probe>(&log);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"0:idle:create", "0:idle:enable"}));
}

TEST_F(FrameLoopTest, SceneChangesKeepPersistentObjects) {
  engine.RegisterScene("A", [&](Scene& s) { s.CreateObject("a").AddComponent<Probe>(&log); });
  engine.RegisterScene("B", [&](Scene& s) { s.CreateObject("b"); });
  engine.LoadScene("A");
  auto& kept = engine.CreateObject("kept");
  // The object has to be marked before the next LoadScene, which takes away what belongs to the
  // old scene.
  engine.KeepAcrossScenes(kept);
  engine.LoadScene("B");
  // The lookups reflect the change straight after LoadScene, while the list of loaded scenes is
  // checked once a frame has run.
  EXPECT_EQ(engine.FindObject("a"), nullptr);
  EXPECT_NE(engine.FindObject("b"), nullptr);
  EXPECT_NE(engine.FindObject("kept"), nullptr);
  world.RunFrames(1);
  EXPECT_EQ(engine.LoadedScenes().size(), 2u);  // B and the persistent scene
  // An unknown scene name is not fatal: the result is null and the log names the missing scene.
  EXPECT_EQ(engine.LoadScene("missing"), nullptr);
  EXPECT_TRUE(world.Logged("no scene named missing"));
}

class Receiver : public Component {
  SN_COMPONENT(Receiver)
 public:
  std::vector<std::string> got;
  // The return value tells the sender whether the message was understood, and SendMessage hands it
  // on. The argument is copied into a string because a view need not stay valid after the call.
  bool OnMessage(std::string_view method, std::string_view arg) override {
    if (method != "OnAdClosed") return false;
    got.emplace_back(arg);
    return true;
  }
};

TEST_F(FrameLoopTest, MessagesReachTheNamedObject) {
  auto* r = testing_support::Spawn<Receiver>(engine, "StagehandAdMgr");
  EXPECT_TRUE(engine.SendMessage("StagehandAdMgr", "OnAdClosed", "video"));
  EXPECT_EQ(r->got, std::vector<std::string>{"video"});
  // False has two causes here: the object exists but refuses the method, or no object has that
  // name. The log line is checked for the second.
  EXPECT_FALSE(engine.SendMessage("StagehandAdMgr", "Nope", ""));
  EXPECT_FALSE(engine.SendMessage("Nobody", "OnAdClosed", ""));
  EXPECT_TRUE(world.Logged("no active object named Nobody"));
}

// Each wait is released in turn. After 0.4 s the 0.5 s wait still holds; after 0.6 s it has
// passed. The condition is then noticed within one frame of the flag being set, and the result
// within the frame that completes the operation.
TEST_F(FrameLoopTest, RoutinesWaitForSecondsConditionsAndResults) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  bool flag = false;
  AsyncOperation<int> op;
  std::vector<std::string> seen;
  probe->StartRoutine([](std::vector<std::string>* seen, bool* flag, AsyncOperation<int> op) -> Routine {
    co_await WaitSeconds{0.5};
    seen->push_back("seconds");
    co_await WaitUntil{[flag] { return *flag; }};
    seen->push_back("until");
    int v = co_await op;
    seen->push_back("result " + std::to_string(v));
  }(&seen, &flag, op));
  world.Advance(0.4);
  EXPECT_TRUE(seen.empty());
  world.Advance(0.2);
  EXPECT_EQ(seen, std::vector<std::string>{"seconds"});
  flag = true;
  world.RunFrames(1);
  EXPECT_EQ(seen.size(), 2u);
  // The posted callback holds a copy of the operation, and the routine waits on another copy.
  // Completing one releases the other, so copies share their state.
  engine.Post(engine.Scope(), [op] { op.Complete(7); });
  world.RunFrames(1);
  EXPECT_EQ(seen.back(), "result 7");
}

// The routine destroys its own owner while it is running. It must get as far as its next wait
// without harm and then not be resumed, so the counter stays at 0 over the remaining frames.
TEST_F(FrameLoopTest, RoutineDestroyingItsOwnerStopsSafely) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  int after = 0;
  probe->StartRoutine([](Probe* p, int* after) -> Routine {
    co_await NextFrame{};
    p->Owner().Destroy();
    co_await NextFrame{};
    ++*after;
  }(probe, &after));
  world.RunFrames(5);
  EXPECT_EQ(after, 0);
}

TEST_F(FrameLoopTest, ThrowingRoutineIsLogged) {
  auto* probe = testing_support::Spawn<Probe>(engine, "probe", &log);
  probe->StartRoutine([]() -> Routine {
    // Waiting one frame first makes the exception arise while the frame loop resumes the routine,
    // not inside StartRoutine. It must end up in the log with its text and not escape from
    // RunFrames.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  world.RunFrames(2);
  EXPECT_TRUE(world.Logged("a routine failed: boom"));
}

}  // namespace
