// The in-story menu: the list buttons with their art and not-released messages, the settings and
// back buttons, and back to the title with an automatic save.
#include "game/MenuPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "game/QuillUguiTitle.h"
#include "game/ScreenWorld.h"
#include "story/View.h"

namespace game_test {
namespace {

// A view with no behavior of its own, enough to check whether a screen is open and which view it
// returns to.
class PlainView : public story::View {
  SN_COMPONENT(PlainView)
};

class MenuPanelTest : public ScreenWorld {
 protected:
  MenuPanelTest() {
    engine::SceneObject& canvas = *world.Engine().FindObject("Canvas");
    storyScreen = canvas.CreateChild("MainGame").AddComponent<PlainView>();
    title = canvas.CreateChild("Title").AddComponent<ADV::QuillUguiTitle>();
    settings = canvas.CreateChild("Config").AddComponent<PlainView>();
    database = canvas.CreateChild("Database").AddComponent<PlainView>();
    // The casts give the three pointers one type; a braced list of mixed pointer types cannot be
    // looped over. The story screen is left out, so a test that needs it closed does that itself.
    for (story::View* v : {static_cast<story::View*>(title), static_cast<story::View*>(settings),
                           static_cast<story::View*>(database)})
      v->Close();
    // The menu comes from its real template, which brings its buttons and pictures. The title and
    // settings screens live outside it, so their fields are linked by hand before the first
    // opening.
    engine::SceneObject* object =
        world.Resources().Instantiate(world.Resources().Load(ScreenTemplatePaths::MenuPanel), &canvas);
    menu = object->GetComponent<ADV::MenuPanel>();
    engine::SetFieldTarget(*menu, "TitlePanel", title);
    engine::SetFieldTarget(*menu, "config", settings);
    menu->Close();
    world.RunFrames(1);
  }

  void OpenMenu() {
    // The story screen is passed as the previous view, which is where the back button leads.
    menu->OpenWithPrevious(storyScreen);
    world.RunFrames(1);  // the first opening starts the menu: its buttons are wired then
  }
  void Tap(std::string_view field) {
    dynamic_cast<engine::Button*>(engine::GetFieldTarget(*menu, field))->Click();
    world.RunFrames(1);
  }
  // The whole parent chain counts: an image under an inactive parent is hidden, and so is a field
  // that holds no image.
  bool Shown(std::string_view field) {
    auto* image = dynamic_cast<engine::Image*>(engine::GetFieldTarget(*menu, field));
    return image && image->Owner().ActiveInHierarchy();
  }

  PlainView* storyScreen = nullptr;
  ADV::QuillUguiTitle* title = nullptr;
  PlainView* settings = nullptr;
  PlainView* database = nullptr;
  ADV::MenuPanel* menu = nullptr;
};

TEST_F(MenuPanelTest, EveryOpeningShowsTheListsAsTheFlagsNowSay) {
  struct Case {
    bool catalog, database;
  };
  // The same menu is reopened for all four combinations, so flags read just once at the start
  // would fail. From the second case to the third, for example, the catalog has to lock again
  // while the gallery unlocks.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "Catalog_flag " << c.catalog << ", CLEAR_flag2 " << c.database);
    Params().SetBool("Catalog_flag", c.catalog);
    Params().SetBool("CLEAR_flag2", c.database);
    OpenMenu();
    EXPECT_EQ(Shown("_imgCatalog"), c.catalog);
    EXPECT_EQ(Shown("_imgCatalogLock"), !c.catalog);
    EXPECT_EQ(Shown("_imgGallery"), c.database);
    EXPECT_EQ(Shown("_imgGalleryLock"), !c.database);
    // Closing here makes the next pass a real opening.
    menu->Close();
  }
}

TEST_F(MenuPanelTest, ALockedListShowsItsNotReleasedMessage) {
  // Neither flag is set, so the test relies on both lists being locked at the start.
  OpenMenu();
  Tap("_btnGallery");
  Dialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  // The transcript holds a backslash and an n here, not a real line break, hence the doubled
  // backslash.
  EXPECT_EQ(dialog->DescribeForTranscript(),
            "Dialog [!] \"未解禁\" \"【条件提示】\\n最后的礼物\" buttons: No \"Close\" / \"关闭\"");
  // The first dialog is closed before the second tap, so that the one read next belongs to the
  // catalog.
  Press(*dialog, "_btnNo");
  world.RunFrames(2);

  Tap("_btnCatalog");
  dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DescribeForTranscript(),
            "Dialog [!] \"未解禁\" \"【条件提示】\\n真实的故事\" buttons: No \"Close\" / \"关闭\"");
}

TEST_F(MenuPanelTest, AnUnlockedListOpensWithTheMenuToReturnTo) {
  // The database field is linked in this test alone, and before the menu opens.
  engine::SetFieldTarget(*menu, "DatabaseMenuPanel", database);
  Params().SetBool("CLEAR_flag2", true);
  OpenMenu();
  Tap("_btnGallery");
  EXPECT_TRUE(database->IsOpen());
  EXPECT_EQ(database->PrevView(), menu);
  // No dialog may appear: an unlocked list opens directly, without the not-released message.
  EXPECT_EQ(NewestDialog(), nullptr);
}

TEST_F(MenuPanelTest, SettingsOpenOverTheMenuAndBackReturnsToTheStory) {
  storyScreen->Close();  // the story screen makes way for the menu
  OpenMenu();
  Tap("_btnSound");
  EXPECT_TRUE(settings->IsOpen());
  EXPECT_EQ(settings->PrevView(), menu);
  // The settings are closed directly, not through a button, so the tap below tests the menu's own
  // way back.
  settings->Close();
  Tap("_btnBack");
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_TRUE(storyScreen->IsOpen());
}

TEST_F(MenuPanelTest, BackToTheTitleSavesAutomaticallyAndEndsTheStory) {
  adv->StartGame();
  // The story needs some frames to reach its first page. The loop stops as soon as there is one,
  // and the assertion below catches the case where 300 frames were not enough.
  for (int i = 0; i < 300 && !adv->CurrentPage(); ++i) world.RunFrames(1);
  ASSERT_NE(adv->CurrentPage(), nullptr);
  // The position is taken before the tap, because the tap ends the story. The check that no
  // automatic save exists yet proves that the save read later comes from this tap.
  const story::Position where = adv->Player().CurrentPosition();
  ASSERT_FALSE(adv->Saves().HasSave(story::SaveSlot::Auto()));
  OpenMenu();

  Tap("_btnTitle");
  EXPECT_TRUE(adv->IsEndScenario());
  EXPECT_FALSE(storyScreen->IsOpen());
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_TRUE(title->IsOpen());
  const story::SaveData save = adv->Saves().ReadSave(story::SaveSlot::Auto());
  ASSERT_TRUE(save.hasSave);
  // The save must point at the page the player left, not at the state after the story ended.
  EXPECT_EQ(save.position, where);
}

}  // namespace
}  // namespace game_test
