// The animator: normalized time over frames, triggers and the transitions they take.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Idle (looping) -Open-> Open -end-> Shown; any state -FadeOut-> FadeOut; Idle -> Shown while
// "createDialog" is true; Idle -Jump-> Shown only while "level" is above 2.
std::shared_ptr<AnimatorController> PanelController() {
  auto c = std::make_shared<AnimatorController>("Panel");
  // Idle is added first and is the state a fresh animator stands in, as the "no trigger" case
  // below shows. The chain works because every call returns the controller. The transitions use
  // designated initialisers, which C++ requires in the order the members are declared.
  c->AddState("Idle", 1.0, StateLoop::Loop)
      .AddState("Open", 0.5)
      .AddState("Shown", 1.0, StateLoop::Loop)
      .AddState("FadeOut", 1.0)
      .AddTrigger("Open")
      .AddTrigger("FadeOut")
      .AddTrigger("Jump")
      .AddBool("createDialog")
      .AddInteger("level", 0)
      .AddTransition({.from = "", .to = "FadeOut", .trigger = "FadeOut"})
      .AddTransition({.from = "Idle", .to = "Open", .trigger = "Open"})
      .AddTransition({.from = "Open", .to = "Shown", .afterEnd = true})
      .AddTransition(
          {.from = "Idle", .to = "Shown", .condition = AnimatorCondition{"createDialog", ConditionMode::IsTrue}})
      .AddTransition({.from = "Idle",
                      .to = "Shown",
                      .trigger = "Jump",
                      .condition = AnimatorCondition{"level", ConditionMode::Greater, 2}});
  return c;
}

// Sets a trigger from inside its update, as a scenario command would.
class TriggerInUpdate : public Component {
  SN_COMPONENT(TriggerInUpdate)
 public:
  // Not owned. It has to be assigned before the first frame, because the late update reads it even
  // when no trigger is pending.
  Animator* animator = nullptr;
  // The trigger to set in the next update; empty means none.
  std::string trigger;
  // Lets the test see the state as it was within the frame and not just after it.
  std::string stateSeenAtEnd;
  void OnUpdate() override {
    // The exchange empties the member while handing its value over, so the trigger is set in one
    // update and not again in those that follow.
    if (!trigger.empty()) animator->SetTrigger(std::exchange(trigger, ""));
  }
  void OnLateUpdate() override { stateSeenAtEnd = animator->CurrentStateName(); }
};

// Follows one state of one second through 60 frames a second, so each frame adds 1/60 to its
// normalized time at speed 1.
TEST(AnimatorTest, NormalizedTimeGrowsWithGameTimeAndSpeed) {
  TestWorld world;
  auto c = std::make_shared<AnimatorController>("Once");
  c->AddState("Show", 1.0);
  auto* animator = world.Engine().CreateObject("Result").AddComponent<Animator>(c);
  EXPECT_EQ(animator->CurrentStateName(), "Show");
  EXPECT_EQ(animator->GetCurrentNormalizedTime(), 0.0);
  world.RunFrames(30);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.5, 1e-9);
  world.RunFrames(30);
  // Exactly its length: a caller waiting for "above 1" keeps waiting one more frame.
  EXPECT_EQ(animator->GetCurrentNormalizedTime(), 1.0);
  world.RunFrames(1);
  EXPECT_GT(animator->GetCurrentNormalizedTime(), 1.0);
  // The frames so far are 30 + 30 + 1 + 59 = 120, two seconds in all, so the time of this
  // one-second state is 2.0 and not back at 0.
  world.RunFrames(59);
  EXPECT_EQ(animator->GetCurrentNormalizedTime(), 2.0) << "a finished state is not wrapped";

  animator->SetSpeed(2);
  // 15 frames are 0.25 s, doubled by the speed to 0.5, which takes the time from 2.0 to 2.5.
  world.RunFrames(15);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 2.5, 1e-9);
  world.Engine().SetTimeScale(0);
  world.RunFrames(15);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 2.5, 1e-9) << "game time stopped";
  // Time has to run again before the last check, or the inactive animator would stand still for
  // the wrong reason.
  world.Engine().SetTimeScale(1);

  animator->Owner().SetActive(false);
  world.RunFrames(30);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 2.5, 1e-9) << "an inactive animator does not advance";
}

TEST(AnimatorTest, TriggersTakeTheirTransitions) {
  struct Case {
    const char* name;
    std::function<void(Animator&)> act;
    int frames;
    const char* state;
    // Tells a trigger that was used up by its transition, or never set, from one that is still
    // waiting.
    bool openStillSet;
  };
  // Open lasts 0.5 s, or 30 frames, so the case with 31 is past its end and in Shown. The last two
  // cases name parameters that are not triggers of this controller; both must leave the animator
  // in Idle.
  const std::vector<Case> cases = {
      {"no trigger", [](Animator&) {}, 1, "Idle", false},
      {"Open from Idle", [](Animator& a) { a.SetTrigger("Open"); }, 1, "Open", false},
      {"Open then its end", [](Animator& a) { a.SetTrigger("Open"); }, 31, "Shown", false},
      {"FadeOut from any state", [](Animator& a) { a.SetTrigger("FadeOut"); }, 1, "FadeOut", false},
      {"Open with no way out of FadeOut stays set",
       [](Animator& a) {
         // FadeOut has no transition that listens to Open, so the trigger is neither taken nor
         // dropped during the five frames.
         a.Play("FadeOut");
         a.SetTrigger("Open");
       },
       5, "FadeOut", true},
      {"reset trigger does nothing",
       [](Animator& a) {
         a.SetTrigger("Open");
         // Set and reset before a frame runs, so the animator never gets to act on it.
         a.ResetTrigger("Open");
       },
       1, "Idle", false},
      {"bool condition alone", [](Animator& a) { a.SetBool("createDialog", true); }, 1, "Shown", false},
      {"trigger whose condition fails", [](Animator& a) { a.SetTrigger("Jump"); }, 1, "Idle", false},
      {"trigger whose condition holds",
       [](Animator& a) {
         // The condition asks for more than 2. The level starts at 0, which is why the case before
         // fails, and 3 is enough.
         a.SetInteger("level", 3);
         a.SetTrigger("Jump");
       },
       1, "Shown", false},
      {"unknown trigger", [](Animator& a) { a.SetTrigger("Close"); }, 1, "Idle", false},
      {"bool set as trigger is refused", [](Animator& a) { a.SetTrigger("createDialog"); }, 1, "Idle", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world and controller, so no trigger or parameter carries over.
    TestWorld world;
    auto* animator = world.Engine().CreateObject("Panel").AddComponent<Animator>(PanelController());
    c.act(*animator);
    world.RunFrames(c.frames);
    EXPECT_EQ(animator->CurrentStateName(), c.state);
    EXPECT_EQ(animator->IsTriggerSet("Open"), c.openStillSet);
  }
}

// A trigger is a request that waits, not an event that passes. Shown has no transition for Open,
// so it stays set for three frames and fires on the first frame in Idle; taking the transition
// clears it.
TEST(AnimatorTest, TriggerLeftSetFiresOnceItsStateIsReached) {
  TestWorld world;
  auto* animator = world.Engine().CreateObject("Panel").AddComponent<Animator>(PanelController());
  animator->Play("Shown");
  animator->SetTrigger("Open");
  world.RunFrames(3);
  EXPECT_EQ(animator->CurrentStateName(), "Shown");
  animator->Play("Idle");
  world.RunFrames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Open");
  EXPECT_FALSE(animator->IsTriggerSet("Open"));
}

// A state that follows another by its end starts with the time left over. Here 30 frames fill the
// 0.5 s of Open exactly, so Shown begins at 0, and six more frames are 0.1 s of its one second.
TEST(AnimatorTest, StateEndedByItsLengthHandsOnTheOvershoot) {
  TestWorld world;
  auto* animator = world.Engine().CreateObject("Panel").AddComponent<Animator>(PanelController());
  animator->SetTrigger("Open");
  world.RunFrames(30);  // Open is 0.5 s: entered and played to its end
  EXPECT_EQ(animator->CurrentStateName(), "Shown");
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.0, 1e-9);
  world.RunFrames(6);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.1, 1e-9);
}

TEST(AnimatorTest, TriggerSetInAnUpdateIsTakenInTheSameFrame) {
  TestWorld world;
  auto* animator = world.Engine().CreateObject("Panel").AddComponent<Animator>(PanelController());
  // Animators move after every component update, so a trigger set in an update is taken at once.
  auto* command = world.Engine().CreateObject("Command").AddComponent<TriggerInUpdate>();
  command->animator = animator;
  // Runs one frame with nothing pending, so the next frame alone accounts for the change of state.
  world.RunFrames(1);
  command->trigger = "FadeOut";
  world.RunFrames(1);
  // The late update comes after the animators have moved, so it already sees the new state.
  EXPECT_EQ(command->stateSeenAtEnd, "FadeOut");
  // The frame that takes the trigger also counts for the new state: 1/60 s of a one-second
  // FadeOut.
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 1.0 / 60.0, 1e-9);
}

// An animator without a controller has to be harmless to callers: it reports an empty state name
// and zero time, and a call is answered with a warning that names the object and the trigger.
TEST(AnimatorTest, WithoutControllerCallsAreLoggedAndIgnored) {
  TestWorld world;
  auto* animator = world.Engine().CreateObject("Bare").AddComponent<Animator>();
  EXPECT_FALSE(animator->HasController());
  animator->SetTrigger("FadeOut");
  world.RunFrames(2);
  EXPECT_TRUE(
      world.LogLines().Contains(LogLevel::Warning, "[Animator]Bare has no controller; SetTrigger(FadeOut) ignored"));
  EXPECT_EQ(animator->CurrentStateName(), "");
  EXPECT_EQ(animator->GetCurrentNormalizedTime(), 0.0);
  animator->Play("Idle");
  EXPECT_EQ(animator->CurrentStateName(), "");
}

TEST(AnimatorTest, ControllerRefusesTransitionsItCannotTake) {
  // The controller is not tied to any world, yet its messages are looked up in this one's log, so
  // the world is created first.
  TestWorld world;
  AnimatorController c("Broken");
  c.AddState("A", 1.0).AddState("Flash", 0).AddBool("b").AddTrigger("t");
  // Four different reasons to refuse: a target state that does not exist, nothing to wait for, a
  // greater-than test on a bool, and an end to wait for without naming the state that ends.
  c.AddTransition({.from = "A", .to = "Missing", .trigger = "t"})
      .AddTransition({.from = "A", .to = "Flash"})
      .AddTransition({.from = "A", .to = "Flash", .condition = AnimatorCondition{"b", ConditionMode::Greater, 1}})
      .AddTransition({.from = "", .to = "Flash", .afterEnd = true});
  EXPECT_TRUE(c.Transitions().empty());
  EXPECT_TRUE(world.Logged("[Animator]transition A -> Missing of Broken left out: no state Missing"));
  EXPECT_TRUE(world.Logged("[Animator]state Flash of Broken has no length; it ends at once"));

  // A state without length still ends, so a caller waiting for its end is released.
  auto shared = std::make_shared<AnimatorController>(c);
  auto* animator = world.Engine().CreateObject("Flash").AddComponent<Animator>(shared);
  animator->Play("Flash");
  world.RunFrames(1);
  // It must be above 1 and not equal to it, since callers wait for "above 1". Time divided by a
  // length of zero could not give a usable value here.
  EXPECT_GT(animator->GetCurrentNormalizedTime(), 1.0);
}

}  // namespace

namespace {

// A panel whose opacity follows its states: fading in while it opens, shown, fading out; a state
// without a fade (idle) leaves the opacity alone.
TEST(AnimatorFadeTest, TheCanvasGroupsOpacityFollowsTheState) {
  TestWorld world;
  SceneObject& panel = world.Engine().CreateObject("Panel");
  auto* animator = panel.AddComponent<Animator>(PanelController());
  auto* group = panel.AddComponent<CanvasGroup>();
  // A quarter is neither end of any fade set up below, so a change made while idle would be
  // noticed.
  group->SetAlpha(0.25f);
  panel.AddComponent<AnimatorFade>()->Fade("Open", 0, 1).Fade("Shown", 1, 1).Fade("FadeOut", 1, 0);
  world.RunFrames(1);
  EXPECT_EQ(group->Alpha(), 0.25f) << "left alone while idle";
  animator->SetTrigger("Open");
  // 16 frames are about 0.267 s, or 0.53 of the opening, which lies within the tolerance around
  // one half.
  world.RunFrames(16);  // about half of the half-second opening
  EXPECT_NEAR(group->Alpha(), 0.5f, 0.05f);
  // 46 frames in all, well past the 30 of the opening, so the opacity now comes from Shown, which
  // holds it at 1.
  world.RunFrames(30);
  EXPECT_EQ(animator->CurrentStateName(), "Shown");
  EXPECT_EQ(group->Alpha(), 1.0f);
  animator->SetTrigger("FadeOut");
  // 80 frames are 1.33 s of a one-second fade. The normalized time runs on past 1, so the opacity
  // has to stop at 0 instead of following it below.
  world.RunFrames(80);
  EXPECT_EQ(group->Alpha(), 0.0f);
}

}  // namespace
