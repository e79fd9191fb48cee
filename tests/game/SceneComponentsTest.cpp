// The small components of the first scene: both camera fitters on the screens they are made
// for, the logo that hides itself once its animation has played, the tap effect placed under the
// pointer, and the advert starter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ads/GameAdManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "game/AdManager.h"
#include "game/CameraAspectComponents.h"
#include "game/EmberLogo.h"
#include "game/MainScene.h"
#include "game/SystemWorld.h"
#include "support/TestWorld.h"

namespace {

using ADV::CameraAspectComponents;
using ADV::CameraAspectComponents2;

// Checks the first scene's components one at a time, each in a world of its own, by placing the
// component on an object, running frames or seconds, and reading the state it leaves behind. The
// camera tests set the screen size before adding the fitter and then read the viewport, or the
// view size and background. The logo and tap effect tests step time around an animation or
// particle duration to see both the playing and the finished state. The advert test sends pause
// and resume and reads the log.
struct ViewportCase {
  int width, height;
  engine::Rect expected;
};

TEST(CameraAspectComponentsTest, LetterBoxesTheDesignIntoTheScreenAndRemovesItself) {
  // The design is 640 by 1136, a ratio of 0.5634. At 1080 by 2340 the ratio is 0.4615, so the
  // height shrinks to 0.4615 / 0.5634 = 0.819, rounded to 0.82, and half of the rest, 0.0904,
  // gives y = 0.09. At 1536 by 2048 the ratio is 0.75, so the width becomes 0.5634 / 0.75 = 0.751,
  // rounded to 0.75, with 0.12 to its left.
  const ViewportCase cases[] = {
      {1080, 2340, {0.0f, 0.09f, 1.0f, 0.82f}},  // taller than the design: bars above and below
      {1536, 2048, {0.12f, 0.0f, 0.75f, 1.0f}},  // wider: bars left and right
      {640, 1136, {0.0f, 0.0f, 1.0f, 1.0f}},     // the design's own shape: left alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    testing_support::TestWorld world;
    world.Screen().SetSize(c.width, c.height);
    engine::SceneObject& object = world.Engine().CreateObject("Camera");
    auto* camera = object.AddComponent<engine::Camera>();
    object.AddComponent<CameraAspectComponents>();
    world.RunFrames(1);
    const engine::Rect v = camera->Viewport();
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
    EXPECT_FLOAT_EQ(v.width, c.expected.width);
    EXPECT_FLOAT_EQ(v.height, c.expected.height);
    EXPECT_EQ(object.GetComponent<CameraAspectComponents>(), nullptr);
  }
}

TEST(CameraAspectComponentsTest, HundredthsRoundHalvesToEven) {
  // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 goes down to 12 and 37.5 up
  // to 38. Rounding halves upwards would give 0.13 for the first.
  EXPECT_FLOAT_EQ(CameraAspectComponents::RoundToHundredths(0.125), 0.12f);
  EXPECT_FLOAT_EQ(CameraAspectComponents::RoundToHundredths(0.375), 0.38f);
  EXPECT_FLOAT_EQ(CameraAspectComponents::RoundToHundredths(0.0904), 0.09f);
}

TEST(CameraAspectComponents2Test, ScreensNarrowerThanNineToSixteenWidenTheView) {
  struct Case {
    int width, height;
    float size;
    bool dimmed;
  };
  // 693.33 is 320 * 2340 / 1080, a half height at which the view is 640 units wide on that screen.
  // 1080 by 1920 is exactly nine to sixteen, so it falls on the side that is not widened and gets
  // 5.
  const Case cases[] = {{1080, 2340, 693.33f, true}, {1080, 1920, 5.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    testing_support::TestWorld world;
    world.Screen().SetSize(c.width, c.height);
    engine::SceneObject& object = world.Engine().CreateObject("Camera");
    auto* camera = object.AddComponent<engine::Camera>();
    // 3 matches neither expected size, so the second case shows that the fitter sets 5 itself
    // rather than leaving the camera as it was.
    camera->SetOrthographicSize(3);
    const engine::Color before = camera->BackgroundColor();
    object.AddComponent<CameraAspectComponents2>();
    world.RunFrames(1);
    // The tolerance covers the expected value being cut to two decimals from 693.333.
    EXPECT_NEAR(camera->OrthographicSize(), c.size, 0.005);
    if (c.dimmed) EXPECT_EQ(camera->BackgroundColor(), (engine::Color{0, 0, 0, 0.1f}));
    else EXPECT_EQ(camera->BackgroundColor(), before);
  }
}

TEST(EmberLogoTest, HidesItsObjectOnceTheAnimationHasPlayedThrough) {
  testing_support::TestWorld world;
  auto controller = std::make_shared<engine::AnimatorController>("Logo");
  controller->AddState("Logo", 1.0);
  engine::SceneObject& object = world.Engine().CreateObject("Logo");
  auto* animator = object.AddComponent<engine::Animator>(controller);
  ADV::EmberLogo* logo = nullptr;
  {
    // The animator field is filled before the batch closes, and the logo already reports playing
    // right after it, with no frame run in between.
    engine::CreationBatch batch(world.Engine());
    logo = object.AddComponent<ADV::EmberLogo>();
    engine::SetFieldTarget(*logo, "_logoAnimator", animator);
  }
  EXPECT_TRUE(logo->IsPlaying);
  // 0.9 s is still inside the 1.0 s state. The 0.25 s added below brings the total to 1.15 s, past
  // the end by more than one tenth-of-a-second check.
  world.Advance(0.9);
  EXPECT_TRUE(logo->IsPlaying);
  EXPECT_TRUE(object.ActiveSelf());
  world.Advance(0.25);  // the animation ends at 1 s; the next tenth-of-a-second check sees it
  EXPECT_FALSE(logo->IsPlaying);
  EXPECT_FALSE(object.ActiveSelf());
}

TEST(MainSceneTest, TheTapEffectPlaysWithItsChildrenUnderThePointer) {
  testing_support::TestWorld world;
  world.Screen().SetSize(1080, 1920);
  auto* camera = world.Engine().CreateObject("Camera").AddComponent<engine::Camera>();
  engine::SceneObject& effectObject = world.Engine().CreateObject("TapEffect");
  auto* effect = effectObject.AddComponent<engine::ParticleSystem>();
  auto* child = effectObject.CreateChild("Sparkle").AddComponent<engine::ParticleSystem>();
  // Neither system starts by itself or repeats, so a playing effect can only come from the tap,
  // and it ends on its own after half a second.
  for (auto* p : {effect, child}) {
    p->SetPlayOnAwake(false);
    p->SetLoop(false);
    p->SetDuration(0.5);
  }
  auto* tap = world.Engine().CreateObject("MainScene").AddComponent<ADV::MainScene>();
  engine::SetFieldTarget(*tap, "tapEffect", effect);
  engine::SetFieldTarget(*tap, "_camera", camera);
  // A second passes without a press, to show that the component does not play the effect at its
  // start.
  world.Advance(1);
  EXPECT_TRUE(effect->IsStopped());

  // The top right corner: half the view's height (5 units over 960 pixels) up and right of the centre.
  world.Input().Press({1080, 1920});
  world.RunFrames(1);
  const engine::Vector3 p = effectObject.LocalPosition();
  // The untouched camera shows 10 units over 1920 pixels, so 540 pixels right of the centre is 540
  // * 10 / 1920 = 2.8125 units.
  EXPECT_NEAR(p.x, 540.0f * 10.0f / 1920.0f, 1e-4);
  EXPECT_NEAR(p.y, 5.0f, 1e-4);
  EXPECT_NEAR(p.z, 10.0f, 1e-4);
  EXPECT_TRUE(effect->IsPlaying());
  EXPECT_TRUE(child->IsPlaying());

  // Held, the pointer is no longer going down: the effect plays out and is not started again.
  world.Advance(1);
  EXPECT_TRUE(effect->IsStopped());
}

TEST(AdManagerTest, TheBannerAtStartAndAnInterstitialOnEveryReturnWhenAllowed) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    testing_support::TestWorld world;
    world.App().platform = engine::RuntimePlatform::Editor;
    InstallSystemServices(world.World(), {});
    GameAdManager::Instance()->Init();
    auto* starter = testing_support::Spawn<ADV::AdManager>(world.Engine(), "AdManager");
    // Set after the spawn but before the first frame, so the component has its final value when
    // the pause events arrive.
    starter->CanShowInterstital = allowed;
    world.RunFrames(1);
    EXPECT_TRUE(world.Logged("[GameAdManager]Show Banner ad"));
    world.Engine().SendPause(true);
    // Leaving the game shows nothing in either pass; the interstitial belongs to the return. Each
    // pass has a new world, so its log cannot hold a line from the other.
    EXPECT_FALSE(world.Logged("Show Interstitial ad"));
    world.Engine().SendPause(false);
    EXPECT_EQ(world.Logged("Show Interstitial ad"), allowed);
  }
}

}  // namespace
