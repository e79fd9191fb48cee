// Awaiting the first value of streams in a routine: what it resumes with, and that a routine
// whose owner has ended is never resumed and holds no subscription.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/StreamAwait.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// The routine writes here through a raw pointer, so a Seen must stay alive for as long as the
// routine can still be resumed.
struct Seen {
  std::vector<std::string> steps;
};

// Built outside the routine: a braced list inside a routine body trips the compiler.
FirstValue<int> FirstOfBoth(Observable<int> a, Observable<int> b, OwnerScope* until) {
  return FirstValue<int>({std::move(a), std::move(b)}, until);
}

// "waiting" is noted before the await, so the tests can tell that the body started inside
// StartRoutine. The second step, "got 7" or "nothing", appears only once the await has given its
// optional.
Routine AwaitFirst(Seen* seen, Observable<int> a, Observable<int> b, OwnerScope* until) {
  seen->steps.push_back("waiting");
  const std::optional<int> value = co_await FirstOfBoth(a, b, until);
  seen->steps.push_back(value ? "got " + std::to_string(*value) : std::string("nothing"));
}

TEST(FirstValue, ResumesWithTheFirstValueOfAnyStreamAndLetsThemGo) {
  TestWorld world;
  Subject<int> a;
  Subject<int> b;
  OwnerScope owner;
  Seen seen;
  // With no until scope, only a value or the end of the streams can finish this wait.
  world.Engine().StartRoutine(owner, AwaitFirst(&seen, a.AsObservable(), b.AsObservable(), nullptr));
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"waiting"}));
  EXPECT_TRUE(a.HasObservers());
  b.OnNext(7);
  // The wait is already over with 7, so this 8 must add no step; a second resume would show up as
  // one.
  a.OnNext(8);
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"waiting", "got 7"}));
  EXPECT_FALSE(a.HasObservers());
  EXPECT_FALSE(b.HasObservers());
}

TEST(FirstValue, GivesNothingWhenTheStreamsCompleteOrTheScopeEnds) {
  struct Case {
    const char* name;
    std::function<void(Subject<int>&, Subject<int>&, OwnerScope&)> act;
    const char* expected;
  };
  const Case cases[] = {
      {"one completes: still waiting", [](Subject<int>& a, Subject<int>&, OwnerScope&) { a.OnCompleted(); },
       "waiting"},
      {"both complete", [](Subject<int>& a, Subject<int>& b, OwnerScope&) {
         a.OnCompleted();
         b.OnCompleted();
       },
       "nothing"},
      {"the scope ends", [](Subject<int>&, Subject<int>&, OwnerScope& until) { until.End(); }, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;  // outlives the scopes: the routine may still record as they end
    TestWorld world;
    Subject<int> a;
    Subject<int> b;
    OwnerScope owner;
    OwnerScope until;
    world.Engine().StartRoutine(owner, AwaitFirst(&seen, a.AsObservable(), b.AsObservable(), &until));
    c.act(a, b, until);
    EXPECT_EQ(seen.steps.back(), c.expected);
  }
}

TEST(FirstValue, AValueThereAtOnceDoesNotSuspend) {
  TestWorld world;
  OwnerScope owner;
  Seen seen;
  // This stream publishes inside Subscribe, before the routine could suspend. It is passed as both
  // a and b, so the test also fails if a second 3 is recorded.
  auto now = Observable<int>([](Observer<int> o) {
    o.Next(3);
    o.Completed();
    return Subscription();
  });
  world.Engine().StartRoutine(owner, AwaitFirst(&seen, now, now, nullptr));
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"waiting", "got 3"}));
}

TEST(FirstValue, ARoutineWhoseOwnerEndedIsNotResumedAndHoldsNothing) {
  Seen seen;
  TestWorld world;
  Subject<int> a;
  Subject<int> b;
  OwnerScope until;
  {
    // Only owner ends with this block. The streams and until live on, so the checks after it show
    // that ending the owner alone dropped the subscriptions and the entry in until.
    OwnerScope owner;
    world.Engine().StartRoutine(owner, AwaitFirst(&seen, a.AsObservable(), b.AsObservable(), &until));
  }
  EXPECT_FALSE(a.HasObservers());
  EXPECT_EQ(until.Size(), 0u);
  // A value, the end of until and a whole frame are tried in turn; none of them may wake the
  // routine.
  a.OnNext(1);
  until.End();
  world.RunFrames(1);
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"waiting"}));
}

}  // namespace
