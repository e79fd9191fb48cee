/*
 * Tests the event hub: who may subscribe, how ids and layers become keys, and what a send does
 * when its listeners change the list while it runs. An id and a layer are joined into one combined
 * key, each key holds an ordered list of listeners, and Send walks that list. The later tests
 * change the list from inside a listener, by removing, appending, sending again, throwing or
 * destroying a component. The hub is a single shared instance, so the fixture disposes it before
 * and after each test.
 */
#include "framework/GameEventMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/TestWorld.h"

namespace {

using namespace com::lumora::stagehand;
using Layer = TEventLayer::LayerEnum;
using testing_support::TestWorld;

class HubTest : public ::testing::Test {
 protected:
  HubTest() { GameEventMgr::Dispose(); }
  ~HubTest() override { GameEventMgr::Dispose(); }

  GameEventMgr& Hub() { return GameEventMgr::Instance(); }
  // Counts lines whose whole text matches at warning level; a line that merely contains the text
  // is not counted.
  size_t Warnings(std::string_view text) {
    size_t n = 0;
    for (const auto& line : world.LogLines().Lines())
      if (line.level == engine::LogLevel::Warning && line.text == text) ++n;
    return n;
  }

  TestWorld world;
};

// Two methods with the same signature let the identity test tell "same object" from "same object
// and method".
struct Counter {
  void OnEvent(int32_t key, const EventArgs&) {
    ++calls;
    lastKey = key;
  }
  void Other(int32_t, const EventArgs&) { ++otherCalls; }
  int calls = 0;
  int otherCalls = 0;
  // -1 is not a key used in these tests, so a listener that was not called can be told from one
  // called with key 0.
  int32_t lastKey = -1;
};

enum class PlainIds { First = 7 };

TEST_F(HubTest, DuplicateSubscriptionIsRefusedAndCalledOnce) {
  Counter c;
  const OnEvent listener = OnEvent::Bind<&Counter::OnEvent>(&c);
  EXPECT_TRUE(Hub().Subscribe(TGlobalEvents::APP_ISFOCUS, listener, Layer::KERNEL_EVT));
  // The second listener is built anew from the same object and method. It is still refused,
  // because bound listeners are compared by what they are bound to.
  EXPECT_FALSE(Hub().Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&Counter::OnEvent>(&c), Layer::KERNEL_EVT));
  EXPECT_EQ(Warnings("Already Register Same Event:APP_ISFOCUS"), 1u);
  EXPECT_TRUE(Hub().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT));
  EXPECT_EQ(c.calls, 1);
}

TEST_F(HubTest, WarningsWriteTheIdAsPassed) {
  // PAUSE_GAME and 1000 are the same id, yet the first is logged by name and the second by number,
  // so the id has to remember the form it was passed in.
  struct Case {
    EventId id;
    const char* text;
  } cases[] = {
      {TGlobalEvents::PAUSE_GAME, "PAUSE_GAME"},
      {1000, "1000"},
      {static_cast<TGlobalEvents>(42), "42"},  // names no member
      {PlainIds::First, "7"},                  // an enumeration without names
      {static_cast<uint16_t>(9), "9"},
  };
  for (const auto& c : cases) {
    Counter probe;
    ASSERT_TRUE(Hub().Subscribe(c.id, OnEvent::Bind<&Counter::OnEvent>(&probe), Layer::UI_EVT)) << c.text;
    EXPECT_FALSE(Hub().Subscribe(c.id, OnEvent::Bind<&Counter::OnEvent>(&probe), Layer::UI_EVT));
    // The log is not cleared between rounds. The count stays 1 because the texts in the table all
    // differ.
    EXPECT_EQ(Warnings(std::string("Already Register Same Event:") + c.text), 1u) << c.text;
    // The probe dies at the end of the round, so its listener has to leave the hub first. The
    // first two cases also share one key.
    Hub().CleanUpAll();
  }
}

TEST_F(HubTest, IdRange) {
  Counter c;
  const OnEvent listener = OnEvent::Bind<&Counter::OnEvent>(&c);
  // 65536 is still accepted, and meets id 0 of the next layer.
  EXPECT_TRUE(Hub().Subscribe(0, listener, Layer::GAMEPLAY_EVT));
  // The audio layer is number 2, so id 65536 gives 2 * 65536 + 65536 = 196608. That equals 3 *
  // 65536, id 0 of the gameplay layer, where the listener sits.
  EXPECT_TRUE(Hub().Send(65536, Layer::AUDIO_EVT));
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.lastKey, 3 * 65536);

  struct Case {
    EventId id;
    const char* text;
  } refused[] = {
      {65537, "65537"},
      {int64_t{4294967296} + 5, "4294967301"},  // would be 5 if cut to 32 bits
      {uint64_t{18446744073709551615u}, "18446744073709551615"},
  };
  for (const auto& r : refused) {
    // Clearing the log lets the count below cover this round alone: one warning from Subscribe and
    // one from Send.
    world.LogLines().Clear();
    EXPECT_FALSE(Hub().Subscribe(r.id, listener, Layer::KERNEL_EVT)) << r.text;
    EXPECT_FALSE(Hub().Send(r.id, Layer::KERNEL_EVT)) << r.text;
    EXPECT_EQ(Warnings(std::string("键值超出TEventLayer的极限范围:") + r.text), 2u) << r.text;
  }
  // The one key comes from the accepted subscription. Refused ids leave no empty list behind.
  EXPECT_EQ(Hub().KeyCount(), 1u);
}

TEST_F(HubTest, KeysAreSeparateAndListenersGetTheCombinedKey) {
  Counter background, focus, audio;
  ASSERT_TRUE(Hub().Subscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent::Bind<&Counter::OnEvent>(&background),
                              Layer::KERNEL_EVT));
  ASSERT_TRUE(Hub().Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&Counter::OnEvent>(&focus), Layer::KERNEL_EVT));
  ASSERT_TRUE(Hub().Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&Counter::OnEvent>(&audio), Layer::AUDIO_EVT));

  Hub().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT);
  EXPECT_EQ(background.calls, 0);
  EXPECT_EQ(focus.calls, 1);
  EXPECT_EQ(audio.calls, 0);
  EXPECT_EQ(focus.lastKey, 1003);

  Hub().Send(TGlobalEvents::APP_ISFOCUS, Layer::AUDIO_EVT);
  // The listener gets 131072 + 1003 = 132075, not the plain id. A listener that compares its key
  // with a bare id matches on the kernel layer alone, whose base is 0.
  EXPECT_EQ(audio.lastKey, 2 * 65536 + 1003);
}

// The result of Send says whether the key has a list, not whether anyone was called. It is false
// before the first subscription and stays true after the last listener has left.
TEST_F(HubTest, SendResultFollowsTheList) {
  Counter c;
  const OnEvent listener = OnEvent::Bind<&Counter::OnEvent>(&c);
  EXPECT_FALSE(Hub().Send(TGlobalEvents::UI_LOCALIZE, Layer::UI_EVT));
  EXPECT_TRUE(world.LogLines().Lines().empty()) << "an unheard id logs nothing";

  ASSERT_TRUE(Hub().Subscribe(TGlobalEvents::UI_LOCALIZE, listener, Layer::UI_EVT));
  Hub().Unsubscribe(TGlobalEvents::UI_LOCALIZE, listener, Layer::UI_EVT);
  Hub().Unsubscribe(TGlobalEvents::UI_LOCALIZE, listener, Layer::UI_EVT);  // absent: ignored
  Hub().Unsubscribe(TGlobalEvents::PAUSE_GAME, listener, Layer::UI_EVT);   // no such key: ignored
  EXPECT_TRUE(Hub().Send(TGlobalEvents::UI_LOCALIZE, Layer::UI_EVT)) << "the emptied list stays";
  EXPECT_EQ(c.calls, 0);
}

TEST_F(HubTest, ListenerIdentity) {
  Counter a, b;
  auto lambda = [](int32_t, const EventArgs&) {};
  // Wrapping a callable gives it an identity that copies of the wrapper share. Wrapping the same
  // lambda twice gives two different listeners, so code that wants to unsubscribe has to keep the
  // OnEvent it subscribed.
  const OnEvent shared = lambda;
  struct Case {
    const char* name;
    OnEvent first, second;
    bool same;
  } cases[] = {
      {"same object and method", OnEvent::Bind<&Counter::OnEvent>(&a), OnEvent::Bind<&Counter::OnEvent>(&a), true},
      {"same object, other method", OnEvent::Bind<&Counter::OnEvent>(&a), OnEvent::Bind<&Counter::Other>(&a), false},
      {"other object, same method", OnEvent::Bind<&Counter::OnEvent>(&a), OnEvent::Bind<&Counter::OnEvent>(&b), false},
      {"copies of one callable", shared, shared, true},
      {"two callables from one lambda", OnEvent(lambda), OnEvent(lambda), false},
  };
  for (auto& c : cases) {
    Hub().CleanUpAll();
    ASSERT_TRUE(Hub().Subscribe(1, c.first, Layer::KERNEL_EVT)) << c.name;
    EXPECT_EQ(Hub().Subscribe(1, c.second, Layer::KERNEL_EVT), !c.same) << c.name;
    Hub().Unsubscribe(1, c.second, Layer::KERNEL_EVT);
    // If the two are the same, the second subscription was refused and the removal took the single
    // entry, leaving 0. If they differ, both were in the list and one remains.
    EXPECT_EQ(Hub().FindListeners(1)->Count(), c.same ? 0u : 1u) << c.name;
  }
}

TEST_F(HubTest, CleanUpTakesTheLayerRangeWithBothEnds) {
  Counter c;
  const OnEvent listener = OnEvent::Bind<&Counter::OnEvent>(&c);
  // The audio layer covers the keys from 131072 to 196608, both included. Id 65535 of the UI layer
  // is 131071 and id 1 of the gameplay layer is 196609, so these neighbours stay.
  struct Key {
    int32_t id;
    Layer layer;
    bool removed;
  } keys[] = {
      {1000, Layer::AUDIO_EVT, true},   {1001, Layer::AUDIO_EVT, true},   {0, Layer::AUDIO_EVT, true},
      {65535, Layer::AUDIO_EVT, true},  {0, Layer::GAMEPLAY_EVT, true},   // = AUDIO_EVT id 65536
      {65536, Layer::UI_EVT, true},                                       // = AUDIO_EVT id 0
      {65535, Layer::UI_EVT, false},    {1, Layer::GAMEPLAY_EVT, false},  {1002, Layer::KERNEL_EVT, false},
      {1003, Layer::KERNEL_EVT, false},
  };
  // The result is dropped on purpose: id 0 on the audio layer and id 65536 on the UI layer are the
  // same key, so the later of the two is refused as a duplicate.
  for (const auto& k : keys) (void)Hub().Subscribe(k.id, listener, k.layer);
  Hub().CleanUp(Layer::AUDIO_EVT);
  // A clean-up removes the key itself, so the lookup gives null. Unsubscribing the last listener
  // would leave an empty list instead.
  for (const auto& k : keys)
    EXPECT_EQ(Hub().FindListeners(GameEventMgr::CombinedKey(k.id, k.layer)) == nullptr, k.removed)
        << k.id << " on layer " << static_cast<int>(k.layer);

  Hub().CleanUpAll();
  EXPECT_EQ(Hub().KeyCount(), 0u);
  EXPECT_TRUE(Hub().Subscribe(1003, listener, Layer::KERNEL_EVT)) << "the hub works after a full clean-up";
}

// Three listeners A, B, C in that order on one key; each may run a one-shot action while called.
// Each listener writes its letter when called.
struct Dispatch {
  std::string trace;
  // Holds the latest listener made for each letter, because a removal needs that same wrapper or a
  // copy of it.
  std::map<char, OnEvent> listeners;
  std::map<char, std::function<void()>> actions;

  // The listener keeps a pointer to this Dispatch, which must therefore stay in place for as long
  // as the hub may call it. Calling Make again for a letter creates a listener with a new identity
  // and replaces the stored one.
  OnEvent Make(char name) {
    OnEvent e = [this, name](int32_t, const EventArgs&) {
      trace += name;
      if (auto it = actions.find(name); it != actions.end()) {
        // The action is taken out of the map before it runs. In the nested-send case B is called
        // again inside its own action, and an action still in the map would send without end.
        auto action = std::move(it->second);
        actions.erase(it);
        action();
      }
    };
    listeners[name] = e;
    return e;
  }
};

TEST_F(HubTest, DispatchRules) {
  auto add = [this](Dispatch& d, char name) {
    return [this, dp = &d, name] { EXPECT_TRUE(Hub().Subscribe(5, dp->Make(name), Layer::UI_EVT)); };
  };
  auto remove = [this](Dispatch& d, char name) {
    // The listener is looked up when the action runs, not when the case is arranged. In the case
    // where A leaves and comes back, the removal therefore finds the old A, and the new one is
    // made after it.
    return [this, dp = &d, name] { Hub().Unsubscribe(5, dp->listeners[name], Layer::UI_EVT); };
  };
  struct Case {
    const char* name;
    std::function<void(Dispatch&)> arrange;
    // The trace of the send in which the actions run. For the nested send it is A, B, then the
    // whole inner ABC, then the outer C: "ABABCC".
    const char* first;
    // The trace of a second send, which shows the list that remains. A listener appended during a
    // send is still reached by it, except when the last listener also removes itself in the same
    // call: then D waits for this second send, whichever of the two came first.
    const char* second;
  } cases[] = {
      {"in subscription order", [](Dispatch&) {}, "ABC", "ABC"},
      {"the running listener removes itself", [&](Dispatch& d) { d.actions['B'] = remove(d, 'B'); }, "ABC", "AC"},
      {"the first removes itself", [&](Dispatch& d) { d.actions['A'] = remove(d, 'A'); }, "ABC", "BC"},
      {"a listener removes one not yet called", [&](Dispatch& d) { d.actions['A'] = remove(d, 'B'); }, "AC", "AC"},
      {"a listener removes itself and the next",
       [&](Dispatch& d) {
         // B is removed before its turn, so the walk has to go on from A to C although both A's
         // own place and the next one are gone.
         d.actions['A'] = [r1 = remove(d, 'A'), r2 = remove(d, 'B')] { r1(), r2(); };
       },
       "AC", "C"},
      {"a listener removes one already called", [&](Dispatch& d) { d.actions['B'] = remove(d, 'A'); }, "ABC", "BC"},
      {"appended in the middle of the dispatch", [&](Dispatch& d) { d.actions['B'] = add(d, 'D'); }, "ABCD", "ABCD"},
      {"appended by the last", [&](Dispatch& d) { d.actions['C'] = add(d, 'D'); }, "ABCD", "ABCD"},
      {"the last removes itself, then appends",
       [&](Dispatch& d) { d.actions['C'] = [r = remove(d, 'C'), a = add(d, 'D')] { r(), a(); }; }, "ABC", "ABD"},
      {"the last appends, then removes itself",
       [&](Dispatch& d) { d.actions['C'] = [a = add(d, 'D'), r = remove(d, 'C')] { a(), r(); }; }, "ABC", "ABD"},
      {"a listener leaves and comes back behind the last",
       [&](Dispatch& d) { d.actions['A'] = [r = remove(d, 'A'), a = add(d, 'A')] { r(), a(); }; }, "ABCA", "BCA"},
      {"a nested send of the same event", [this](Dispatch& d) { d.actions['B'] = [this] { Hub().Send(5, Layer::UI_EVT); }; },
       "ABABCC", "ABC"},
  };
  for (auto& c : cases) {
    // The listeners of the previous round point to a Dispatch that no longer exists, so they have
    // to be out of the hub before the next send.
    Hub().CleanUpAll();
    Dispatch d;
    for (char name : {'A', 'B', 'C'}) ASSERT_TRUE(Hub().Subscribe(5, d.Make(name), Layer::UI_EVT));
    c.arrange(d);
    EXPECT_TRUE(Hub().Send(5, Layer::UI_EVT));
    EXPECT_EQ(d.trace, c.first) << c.name;
    d.trace.clear();
    Hub().Send(5, Layer::UI_EVT);
    EXPECT_EQ(d.trace, c.second) << c.name << " (next send)";
  }
}

TEST_F(HubTest, ListenerExceptionEndsTheDispatchAndReachesTheSender) {
  Dispatch d;
  for (char name : {'A', 'B', 'C'}) ASSERT_TRUE(Hub().Subscribe(5, d.Make(name), Layer::UI_EVT));
  d.actions['A'] = [&] { Hub().Unsubscribe(5, d.listeners['A'], Layer::UI_EVT); };
  // The action was already taken out of the map when it throws, so B merely writes its letter in
  // the second send. C is not reached in the first, which gives "AB"; A's removal holds, which
  // gives "BC".
  d.actions['B'] = [] { throw std::runtime_error("listener failed"); };
  EXPECT_THROW(Hub().Send(5, Layer::UI_EVT), std::runtime_error);
  EXPECT_EQ(d.trace, "AB");
  d.trace.clear();
  EXPECT_TRUE(Hub().Send(5, Layer::UI_EVT));
  EXPECT_EQ(d.trace, "BC") << "the removal made during the failed dispatch holds";
}

TEST_F(HubTest, CleaningUpDuringADispatchFinishesIt) {
  Dispatch d;
  for (char name : {'A', 'B', 'C'}) ASSERT_TRUE(Hub().Subscribe(5, d.Make(name), Layer::UI_EVT));
  // The running send keeps hold of its list, so C is still called after the clean-up. The next
  // send finds no key and returns false.
  d.actions['B'] = [&] { Hub().CleanUpAll(); };
  EXPECT_TRUE(Hub().Send(5, Layer::UI_EVT));
  EXPECT_EQ(d.trace, "ABC");
  EXPECT_FALSE(Hub().Send(5, Layer::UI_EVT));
}

class Subscriber : public engine::Component {
  SN_COMPONENT(Subscriber)
 public:
  void OnEvent(int32_t, const EventArgs&) { ++*calls; }
  // The counter lives in the test, so it can still be read once the component's memory is gone. It
  // must be set before the first event, as the listener does not check it.
  int* calls = nullptr;
};

TEST_F(HubTest, ADestroyedComponentIsNotCalled) {
  int calls = 0;
  auto* s = testing_support::Spawn<Subscriber>(world.Engine(), "Subscriber");
  s->calls = &calls;
  ASSERT_TRUE(Hub().Subscribe(9, OnEvent::Bind<&Subscriber::OnEvent>(s), Layer::GAMEPLAY_EVT));
  Hub().Send(9, Layer::GAMEPLAY_EVT);
  // Nobody unsubscribes the component here. The hub has to notice by itself that the bound object
  // is gone, and the list is empty after the second send.
  s->Owner().Destroy();
  world.RunFrames(1);  // its memory is gone now
  Hub().Send(9, Layer::GAMEPLAY_EVT);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Hub().FindListeners(GameEventMgr::CombinedKey(9, Layer::GAMEPLAY_EVT))->Count(), 0u);
}

// The send leaves out its per-listener checks only while no listener can need them: a component
// bound behind a plain callable is still checked when that callable destroys it.
TEST_F(HubTest, AComponentDestroyedByAnEarlierListenerIsNotCalledInTheSameSend) {
  int calls = 0;
  auto* s = testing_support::Spawn<Subscriber>(world.Engine(), "Subscriber");
  s->calls = &calls;
  // No frame runs between this Destroy and the component's turn in the same send, so being marked
  // as destroyed has to be enough to stop the call.
  const OnEvent destroyer = [s](int32_t, const EventArgs&) { s->Owner().Destroy(); };
  ASSERT_TRUE(Hub().Subscribe(9, destroyer, Layer::GAMEPLAY_EVT));
  ASSERT_TRUE(Hub().Subscribe(9, OnEvent::Bind<&Subscriber::OnEvent>(s), Layer::GAMEPLAY_EVT));
  EXPECT_TRUE(Hub().Send(9, Layer::GAMEPLAY_EVT));
  EXPECT_EQ(calls, 0);
}

TEST_F(HubTest, ParametersReachTheListener) {
  std::vector<std::string> seen;
  OnEvent listener = [&](int32_t, const EventArgs& args) {
    // The cast demands the exact type and throws std::bad_any_cast for another.
    for (const auto& a : args) seen.push_back(std::any_cast<std::string>(a));
  };
  ASSERT_TRUE(Hub().Subscribe(TGlobalEvents::RECORD_PURCHASE_REQUEST, listener, Layer::STAGEHAND_INTERNAL));
  // The parameters are built as std::string explicitly, because a bare literal would be stored as
  // a character pointer and fail the listener's cast.
  Hub().Send(TGlobalEvents::RECORD_PURCHASE_REQUEST, Layer::STAGEHAND_INTERNAL,
             {std::string("order-1"), std::string("coins_100")});
  EXPECT_EQ(seen, (std::vector<std::string>{"order-1", "coins_100"}));
}

}  // namespace
