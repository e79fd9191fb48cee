// The rating hook: where it counts as the editor, what it logs, and the pause and focus lines of
// its scene component.
#include "services/StagehandAppRate.h"

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace com::lumora::stagehand {
namespace {

TEST(StagehandAppRate, OnlyAndroidAndIosAreNotTheEditor) {
  const std::pair<engine::RuntimePlatform, bool> cases[] = {{engine::RuntimePlatform::Android, false},
                                                             {engine::RuntimePlatform::IPhonePlayer, false},
                                                             {engine::RuntimePlatform::Editor, true},
                                                             {engine::RuntimePlatform::Desktop, true}};
  for (const auto& [platform, editor] : cases) {
    testing_support::TestWorld world;
    world.App().platform = platform;
    StagehandAppRate::Init();
    EXPECT_EQ(StagehandAppRate::isPCEditor, editor) << engine::RuntimePlatformName(platform);
    StagehandAppRate::ShowRateApp();
    // The warning is the device's only; iOS says nothing; the editor logs something else.
    EXPECT_EQ(world.Logged("Show RateApp"), platform == engine::RuntimePlatform::Android);
    EXPECT_EQ(world.Logged("ShowRateApp"), editor);
  }
}

TEST(StagehandAppRate, TheComponentLogsPauseAndFocusWithBothFlags) {
  testing_support::TestWorld world;
  StagehandAppRate::Init();
  testing_support::Spawn<StagehandAppRate>(world.Engine(), "AppRate");
  world.RunFrames(1);
  world.Engine().SendPause(true);
  world.Engine().SendFocus(false);
  EXPECT_TRUE(world.Logged("OnApplicationPause  True  True"));
  EXPECT_TRUE(world.Logged("OnApplicationFocus  True  False"));
  EXPECT_TRUE(world.Logged("AppGoesToBackground"));
}

}  // namespace
}  // namespace com::lumora::stagehand
