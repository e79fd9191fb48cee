// The story screen's boot: an opening before the engine's boot data are in starts the story only
// once they are, in the way the open operation said; the boot data are then cleared.
#include "game/QuillUguiMainGame.h"

#include <gtest/gtest.h>

#include "story/AdvEngineComponent.h"
#include "support/TestWorld.h"

namespace {

using ADV::QuillUguiMainGame;

struct StoryScreen {
  StoryScreen() {
    adv = testing_support::Spawn<story::AdvEngineComponent>(world.Engine(), "AdvEngine", SN_DEFAULT_CONTENT,
                                                           world.DataDir());
    screen = testing_support::Spawn<QuillUguiMainGame>(world.Engine(), "MainGame");
    screen->Close();
  }
  void Boot() {
    for (int i = 0; i < 120 && adv->IsLoadingBootData(); ++i) world.RunFrames(1);
    world.RunFrames(2);
  }

  testing_support::TestWorld world;
  story::AdvEngineComponent* adv = nullptr;
  QuillUguiMainGame* screen = nullptr;
};

TEST(QuillUguiMainGameTest, AnOpeningDuringTheBootStartsTheStoryOnceTheBootDataAreIn) {
  StoryScreen s;
  ASSERT_TRUE(s.adv->IsLoadingBootData());
  s.screen->OpenStartLabel("Demo_Evening");
  EXPECT_EQ(s.screen->GetBootType(), QuillUguiMainGame::BootType::StartLabel);
  EXPECT_FALSE(s.screen->IsInit());
  s.world.RunFrames(1);
  EXPECT_FALSE(s.screen->IsInit());
  s.Boot();
  EXPECT_TRUE(s.screen->IsInit());
  EXPECT_EQ(s.screen->GetBootType(), QuillUguiMainGame::BootType::Default);
  EXPECT_EQ(s.adv->Player().CurrentPosition().label, "Demo_Evening");
}

TEST(QuillUguiMainGameTest, LoadingASaveWaitsForTheBootDataToo) {
  StoryScreen s;
  ASSERT_TRUE(s.adv->IsLoadingBootData());
  story::SaveData save;
  save.slot = story::SaveSlot::Auto();
  save.hasSave = true;
  save.position.label = "Demo_Accept";
  s.screen->OpenLoadGame(save);
  EXPECT_EQ(s.screen->GetBootType(), QuillUguiMainGame::BootType::Load);
  EXPECT_FALSE(s.screen->IsInit());
  s.Boot();
  EXPECT_TRUE(s.screen->IsInit());
  EXPECT_EQ(s.adv->Player().CurrentPosition().label, "Demo_Accept");
}

}  // namespace
