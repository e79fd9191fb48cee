// The story screen's boot: an opening before the engine's boot data are in starts the story only
// once they are, in the way the open operation said; the boot data are then cleared. At the
// scenario's end the screen gives way to the title, or to the gallery after a gallery replay; its
// menu button opens the menu over it, and its buttons show only over the engine's normal UI.
#include "game/QuillUguiMainGame.h"

#include <gtest/gtest.h>

#include "engine/Fields.h"
#include "game/MenuPanel.h"
#include "game/QuillUguiTitle.h"
#include "story/AdvEngineComponent.h"
#include "support/TestWorld.h"

namespace {

using ADV::QuillUguiMainGame;

// The screen starts closed, so the opening under test is the test's own. Boot() is left to the
// test, which can therefore act while the boot data are still loading.
struct StoryScreen {
  StoryScreen() {
    adv = testing_support::Spawn<story::AdvEngineComponent>(world.Engine(), "AdvEngine", SN_DEFAULT_CONTENT,
                                                           world.DataDir());
    screen = testing_support::Spawn<QuillUguiMainGame>(world.Engine(), "MainGame");
    screen->Close();
  }
  void Boot() {
    // The limit of 120 frames keeps a boot that hangs from blocking the run. The two extra frames
    // give the waiting screen time to notice that the data are in and start the story.
    for (int i = 0; i < 120 && adv->IsLoadingBootData(); ++i) world.RunFrames(1);
    world.RunFrames(2);
  }

  // The world is declared first, so it is built before the constructor spawns into it. The
  // pointers below are borrowed; nothing here deletes them.
  testing_support::TestWorld world;
  story::AdvEngineComponent* adv = nullptr;
  QuillUguiMainGame* screen = nullptr;
};

TEST(QuillUguiMainGameTest, AnOpeningDuringTheBootStartsTheStoryOnceTheBootDataAreIn) {
  StoryScreen s;
  // Guards the premise: with the boot already finished, the story could start at once and the
  // waiting would go untested.
  ASSERT_TRUE(s.adv->IsLoadingBootData());
  s.screen->OpenStartLabel("Demo_Evening");
  EXPECT_EQ(s.screen->GetBootType(), QuillUguiMainGame::BootType::StartLabel);
  EXPECT_FALSE(s.screen->IsInit());
  s.world.RunFrames(1);
  EXPECT_FALSE(s.screen->IsInit());
  s.Boot();
  EXPECT_TRUE(s.screen->IsInit());
  // The request is used once. It is back to Default after the start, while the label below shows
  // that it was followed before being cleared.
  EXPECT_EQ(s.screen->GetBootType(), QuillUguiMainGame::BootType::Default);
  EXPECT_EQ(s.adv->Player().CurrentPosition().label, "Demo_Evening");
}

TEST(QuillUguiMainGameTest, LoadingASaveWaitsForTheBootDataToo) {
  StoryScreen s;
  ASSERT_TRUE(s.adv->IsLoadingBootData());
  // A minimal save: a slot, the flag that it holds something, and a label as the position to
  // resume from.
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

class PlainView : public story::View {
  SN_COMPONENT(PlainView)
};

// The base constructor runs first, so the engine and screen already exist when the fields are
// linked. Tests using this type begin with the boot data loaded.
struct WiredStoryScreen : StoryScreen {
  WiredStoryScreen() {
    title = testing_support::Spawn<ADV::QuillUguiTitle>(world.Engine(), "Title");
    gallery = testing_support::Spawn<PlainView>(world.Engine(), "Gallery");
    menu = testing_support::Spawn<ADV::MenuPanel>(world.Engine(), "Menu");
    menuButton = testing_support::Spawn<engine::Button>(world.Engine(), "MenuButton");
    engine::SetFieldTarget(*screen, "title", title);
    engine::SetFieldTarget(*screen, "gallery", gallery);
    engine::SetFieldTarget(*screen, "_menuPanel", menu);
    engine::SetFieldTarget(*screen, "_buttonMenu", menuButton);
    buttons = &world.Engine().CreateObject("Buttons");
    skip = buttons->CreateChild("Skip").AddComponent<engine::Toggle>();
    engine::SetFieldTarget(*screen, "buttons", buttons);
    engine::SetFieldTarget(*screen, "checkSkip", skip);
    // The list type is spelled out because the three pointers have different types, from which
    // none could be deduced.
    for (story::View* v : std::initializer_list<story::View*>{title, gallery, menu}) v->Close();
    // Booting comes last because it runs frames, and by then the screen's fields must be linked
    // and the other views closed.
    Boot();
  }
  ADV::QuillUguiTitle* title = nullptr;
  PlainView* gallery = nullptr;
  ADV::MenuPanel* menu = nullptr;
  engine::Button* menuButton = nullptr;
  engine::SceneObject* buttons = nullptr;
  engine::Toggle* skip = nullptr;
};

TEST(QuillUguiMainGameTest, AtTheScenarioEndTheScreenGivesWayToTheTitleOrAfterAReplayToTheGallery) {
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay);
    // A new world for each pass, so that nothing from the ordinary run carries over into the
    // replay.
    WiredStoryScreen s;
    // Both passes play the same label and differ just in the way of opening, so that alone decides
    // which screen follows.
    if (replay) s.screen->OpenSceneGallery("Errand_Tired");
    else s.screen->OpenStartLabel("Errand_Tired");
    s.world.RunFrames(3);
    ASSERT_TRUE(s.screen->IsOpen());
    ASSERT_NE(s.adv->CurrentPage(), nullptr);
    // The first press ends the typing, the second leaves the page.
    for (int i = 0; i < 2; ++i) {
      s.adv->AdvancePage();
      // Time passes after each press, so that its effect is in before the next press or the
      // checks.
      s.world.Advance(0.5);
    }
    ASSERT_TRUE(s.adv->IsEndScenario());
    EXPECT_FALSE(s.screen->IsOpen());
    EXPECT_FALSE(s.adv->IsUiOpen());
    EXPECT_EQ(s.title->IsOpen(), !replay);
    EXPECT_EQ(s.gallery->IsOpen(), replay);
    if (!replay) {
      // The title gets the story screen as its previous view; this is checked for the ordinary end
      // alone, as a replay leaves the title closed.
      EXPECT_EQ(s.title->PrevView(), s.screen);
    }
  }
}

TEST(QuillUguiMainGameTest, TheMenuButtonOpensTheMenuOverTheStory) {
  WiredStoryScreen s;
  s.screen->OpenStartLabel("Errand_Tired");
  s.world.RunFrames(3);
  s.menuButton->Click();
  s.world.RunFrames(1);
  EXPECT_TRUE(s.menu->IsOpen());
  // The menu lies over the story screen, which stays open and is also the view the menu returns
  // to.
  EXPECT_TRUE(s.screen->IsOpen());
  EXPECT_EQ(s.menu->PrevView(), s.screen);
}

TEST(QuillUguiMainGameTest, TheButtonsShowOnlyOverTheNormalUiAndTheSkipSwitchFollowsTheEngine) {
  WiredStoryScreen s;
  s.screen->OpenStartLabel("Demo");
  s.world.RunFrames(3);
  EXPECT_TRUE(s.buttons->ActiveSelf());
  s.adv->Ui().SetStatus(story::UiStatus::Backlog);
  // The buttons follow the engine's state frame by frame, so a change shows after the next frame.
  s.world.RunFrames(1);
  EXPECT_FALSE(s.buttons->ActiveSelf());
  s.adv->Ui().SetStatus(story::UiStatus::Default);
  // The status is normal again, so the menu button flag alone must now hide the buttons. They need
  // both conditions to show.
  s.adv->Ui().SetShowingMenuButton(false);
  s.world.RunFrames(1);
  EXPECT_FALSE(s.buttons->ActiveSelf());
  s.adv->Ui().SetShowingMenuButton(true);
  s.world.RunFrames(1);
  EXPECT_TRUE(s.buttons->ActiveSelf());

  EXPECT_FALSE(s.skip->IsOn());
  // The skip is set on the engine, not on the switch, so the switch has to pick up the state by
  // itself.
  s.adv->SetSkip(true);
  s.world.RunFrames(1);
  EXPECT_TRUE(s.skip->IsOn());
  // Closing the screen stops skipping.
  s.screen->Close();
  // No frame runs after Close(), so the skip and the engine's UI must already be off when it
  // returns.
  EXPECT_FALSE(s.adv->IsSkip());
  EXPECT_FALSE(s.adv->IsUiOpen());
}

}  // namespace
