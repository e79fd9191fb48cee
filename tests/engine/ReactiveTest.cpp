// The reactive core's contracts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/FrameStreams.h"
#include "engine/Reactive.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Subscribing delivers 3 at once. Setting 3 again is silent, 4 is published, the second 4 is
// silent and the forced 4 is published, which gives 3, 4, 4. After Dispose the property still
// stores 5 but tells nobody.
TEST(ReactiveProperty, NewSubscriberGetsCurrentValueAndEqualValuesAreNotRepublished) {
  ReactiveProperty<int> stamina(3);
  std::vector<int> seen;
  auto sub = stamina.Subscribe([&](const int& v) { seen.push_back(v); });
  stamina.SetValue(3);
  stamina.SetValue(4);
  stamina.SetValue(4);
  stamina.SetValueAndForceNotify(4);
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 4}));
  sub.Dispose();
  stamina.SetValue(5);
  EXPECT_EQ(seen.size(), 3u);
  const IReadOnlyReactiveProperty<int>& view = stamina;
  EXPECT_EQ(view.Value(), 5);
}

// During the value 1, the first subscriber removes itself and adds another. The new one must not
// see 1, and "second" must not be skipped because the list changed. With 2 the remaining two run
// in the order they subscribed.
TEST(Subject, DisposeDuringDispatchAndSubscribersAddedDuringDispatch) {
  Subject<int> subject;
  std::vector<std::string> seen;
  Subscription first, late;
  first = subject.Subscribe([&](const int& v) {
    seen.push_back("first " + std::to_string(v));
    // The callback goes on using its captures after this line, so the subject has to keep a
    // removed callback alive until it returns.
    first.Dispose();  // removing the running subscriber
    late = subject.Subscribe([&](const int& w) { seen.push_back("late " + std::to_string(w)); });
  });
  auto second = subject.Subscribe([&](const int& v) { seen.push_back("second " + std::to_string(v)); });
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 1", "second 2", "late 2"}));
}

TEST(Subject, CompletionReachesCurrentAndLaterSubscribers) {
  Subject<int> subject;
  int completed = 0;
  auto a = subject.AsObservable().Subscribe([](const int&) {}, [&] { ++completed; });
  subject.OnCompleted();
  subject.OnNext(1);
  // Subscribing after completion runs the completion handler at once and delivers no value, so the
  // count reaches 2.
  auto b = subject.AsObservable().Subscribe([](const int&) { FAIL(); }, [&] { ++completed; });
  EXPECT_EQ(completed, 2);
}

TEST(Operators, WhereSelectDistinctFirst) {
  Subject<int> subject;
  std::vector<std::string> seen;
  bool done = false;
  auto a = subject.AsObservable()
               .Where([](const int& v) { return v % 2 == 0; })
               .Select([](const int& v) { return "n" + std::to_string(v); })
               .DistinctUntilChanged()
               .Subscribe([&](const std::string& s) { seen.push_back(s); });
  auto b = subject.AsObservable().First().Subscribe([&](const int& v) { seen.push_back("first" + std::to_string(v)); },
                                                     [&] { done = true; });
  // The even values are 2, 2, 4, 4, 2. Only neighbours are compared, so the last 2 passes again
  // and gives n2, n4, n2. First takes the 1 and completes.
  for (int v : {1, 2, 2, 3, 4, 4, 2}) subject.OnNext(v);
  EXPECT_EQ(seen, (std::vector<std::string>{"first1", "n2", "n4", "n2"}));
  EXPECT_TRUE(done);
}

// The click at 0 passes and opens a 0.5 window, the one at 0.3 falls inside it, and the one at
// exactly 0.5 passes because the end of the window is not part of it.
TEST(Operators, ThrottleFirstUsesTheGivenClock) {
  double now = 0;
  Subject<Unit> clicks;
  int passed = 0;
  auto sub = clicks.AsObservable().ThrottleFirst(0.5, [&] { return now; }).Subscribe([&](const Unit&) { ++passed; });
  clicks.OnNext({});
  now = 0.3;
  clicks.OnNext({});
  now = 0.5;
  clicks.OnNext({});
  EXPECT_EQ(passed, 2);
}

// The 1 is held back and then replaced by Resolve(2), which also completes the stream. Resolve(3)
// comes too late and is ignored, so both subscribers get a single 2.
TEST(AsyncSubject, DeliversOnceAndLateSubscribersGetTheValue) {
  AsyncSubject<int> result;
  std::vector<int> seen;
  int completions = 0;
  auto early = result.AsObservable().Subscribe([&](const int& v) { seen.push_back(v); }, [&] { ++completions; });
  result.OnNext(1);
  EXPECT_TRUE(seen.empty()) << "nothing before completion";
  result.Resolve(2);
  result.Resolve(3);
  auto late = result.AsObservable().Subscribe([&](const int& v) { seen.push_back(v); }, [&] { ++completions; });
  EXPECT_EQ(seen, (std::vector<int>{2, 2}));
  EXPECT_EQ(completions, 2);
}

// The exception is caught for each delivery and the failing subscriber stays subscribed, so two
// values give two log lines while the other subscriber gets both.
TEST(Subscriber, ErrorsAreLoggedAndTheStreamGoesOn) {
  testing_support::TestWorld world;
  Subject<int> subject;
  int after = 0;
  auto bad = subject.Subscribe([](const int&) { throw std::runtime_error("bad subscriber"); });
  auto good = subject.Subscribe([&](const int&) { ++after; });
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(world.LogLines().Count("a subscriber failed: bad subscriber"), 2u);
}

TEST(FrameStreams, TimerDeliversOnceInGameTimeAndStopsWhilePaused) {
  testing_support::TestWorld world;
  auto& engine = world.Engine();
  int fired = 0;
  bool completed = false;
  auto sub = Timer(engine, 1.0).Subscribe([&](const int64_t&) { ++fired; }, [&] { completed = true; });
  world.Advance(0.5);
  engine.SetTimeScale(0);
  // These 5 seconds pass at time scale 0 and do not count. The timer sees 0.5 before the pause and
  // 0.6 after it, 1.1 together, which is past its 1.0.
  world.Advance(5);
  EXPECT_EQ(fired, 0);
  engine.SetTimeScale(1);
  world.Advance(0.6);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(completed);
}

TEST(FrameStreams, SubscriptionOutlivingTheEngineDisposesSafely) {
  Subscription sub;
  {
    testing_support::TestWorld world;
    sub = Interval(world.Engine(), 0.1).Subscribe([](const int64_t&) {});
  }
  // The engine is already destroyed here, so disposing must not reach into it.
  sub.Dispose();
  SUCCEED();
}

}  // namespace
