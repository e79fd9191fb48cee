// The story screen with the engine's own views around it, on a two-scene fixture story: the end
// of a story back to the title or, after a replay, to the gallery; the captures kept with saves
// by save type; the save/load view saving and loading slots across a restart; the chapter
// loader and the loading-wait view.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "game/MenuPanel.h"
#include "game/QuillUguiMainGame.h"
#include "game/QuillUguiTitle.h"
#include "game/SampleChapter0.h"
#include "game/ScreenTemplates.h"
#include "story/AdvEngineComponent.h"
#include "story/ConfigView.h"
#include "story/GalleryView.h"
#include "story/LoadWaitView.h"
#include "story/SaveLoadView.h"
#include "story/StoryViewTemplates.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace {

using ADV::QuillUguiMainGame;
using ADV::QuillUguiTitle;

const std::filesystem::path kScreens = std::filesystem::path(SN_TEST_DATA) / "game" / "screens";

// The title, the story screen and the engine's views, wired as the scene wires them. The data
// directory is given, so a second fixture on it is the game started again.
struct Screens {
  // The templates are registered before BuildStoryViews is given the same resources. An empty path
  // means the world's own data directory. Title and story screen are closed once wired, so a test
  // begins with neither showing and opens what it needs.
  explicit Screens(const std::filesystem::path& data = {}) {
    story::RegisterStoryViewTemplates(world.Resources());
    adv = testing_support::Spawn<story::AdvEngineComponent>(world.Engine(), "AdvEngine", kScreens,
                                                           data.empty() ? world.DataDir() : data);
    systemUi = testing_support::Spawn<story::SystemUi>(world.Engine(), "SystemUI");
    title = testing_support::Spawn<QuillUguiTitle>(world.Engine(), "Title");
    game = testing_support::Spawn<QuillUguiMainGame>(world.Engine(), "MainGame");
    const story::StoryViews views = story::BuildStoryViews(world.Engine().CreateObject("Canvas"), world.Resources());
    saveLoad = views.saveLoad;
    config = views.config;
    gallery = views.gallery;
    loadWait = views.loadWait;
    WireStoryViews(views, title, game, nullptr);
    Wire(*title, "mainGame", game);
    title->Close();
    game->Close();
  }
  // Sets a component's field by its name, as the scene's data would. ASSERT_TRUE can't be used in
  // a constructor, hence the void helper; a failure leaves this function and not the caller, which
  // runs on with the test marked failed.
  static void Wire(engine::Component& c, std::string_view field, engine::Object* target) {
    ASSERT_TRUE(engine::SetFieldTarget(c, field, target)) << field;
  }
  // Steps frames until the engine has its boot data. The limit of 120 turns a load that never ends
  // into a failure instead of a hang. Tests about the time before that skip this call.
  void Boot() {
    for (int i = 0; i < 120 && adv->IsLoadingBootData(); ++i) world.RunFrames(1);
    ASSERT_FALSE(adv->IsLoadingBootData());
  }
  std::string Page() const { return adv->CurrentPage() ? adv->CurrentPage()->text : "<no page>"; }
  // Advances pages until the text shows in full.
  bool ReadTo(const std::string& text) {
    // The page is compared before anything advances, so a page already on screen counts at once. A
    // page still being typed gets another frame; a complete page with other text is passed.
    for (int i = 0; i < 60; ++i) {
      if (adv->CurrentPage() && Page() == text && adv->CurrentPage()->IsComplete()) return true;
      if (adv->CurrentPage() && adv->CurrentPage()->IsComplete()) adv->AdvancePage();
      world.RunFrames(1);
    }
    return false;
  }
  // Advances past the last page until the story screen has acted on the end.
  void ReadToEnd() {
    // The screen closing is what ends the loop. Nothing is asserted here, so after 60 frames
    // without an end it just returns, and the caller has to check IsOpen itself.
    for (int i = 0; i < 60 && game->IsOpen(); ++i) {
      if (adv->CurrentPage() && adv->CurrentPage()->IsComplete()) adv->AdvancePage();
      world.RunFrames(1);
    }
  }

  // The pointers below are borrowed from components made in this world's engine, so they are good
  // only as long as the world is. The constructor's body needs the world already built.
  testing_support::TestWorld world;
  story::AdvEngineComponent* adv = nullptr;
  story::SystemUi* systemUi = nullptr;
  QuillUguiTitle* title = nullptr;
  QuillUguiMainGame* game = nullptr;
  story::SaveLoadView* saveLoad = nullptr;
  story::ConfigView* config = nullptr;
  story::GalleryView* gallery = nullptr;
  story::LoadWaitView* loadWait = nullptr;
};

TEST(StoryScreensTest, TheEndReturnsToTheTitleAndAReplayedSceneToTheGallery) {
  Screens s;
  s.Boot();
  s.title->OnTapStart();
  // Reading on into the second scene puts both scenes in the record that the gallery lists below.
  ASSERT_TRUE(s.ReadTo("场景二"));
  s.ReadToEnd();
  EXPECT_FALSE(s.game->IsOpen());
  EXPECT_FALSE(s.adv->IsUiOpen());
  ASSERT_TRUE(s.title->IsOpen()) << "a story read to its end goes back to the title";
  EXPECT_EQ(s.title->PrevView(), s.game);

  s.title->OnTapGallery();
  ASSERT_TRUE(s.gallery->IsOpen());
  EXPECT_EQ(s.gallery->Entries(), (std::vector<std::string>{"Opening", "Scene2"}));
  // The printed lines count from 1 while Pick counts from 0, so the line "2) Scene2" is Pick(1).
  EXPECT_EQ(s.gallery->Listing().back(), "2) Scene2");
  ASSERT_TRUE(s.gallery->Pick(1));
  EXPECT_FALSE(s.gallery->IsOpen());
  ASSERT_TRUE(s.game->IsOpen());
  EXPECT_EQ(s.game->GetBootType(), QuillUguiMainGame::BootType::Default) << "the boot data are used up";
  // The replay was only asked for so far; its first page is there after a frame.
  s.world.RunFrames(1);
  EXPECT_TRUE(s.adv->IsSceneGallery());
  EXPECT_EQ(s.Page(), "场景二");

  // Saving and loading do nothing during a replay.
  s.game->OnTapQSave();
  s.game->OnTapSave();
  // A save routine does its work at the end of a frame, so two frames are run: one wrongly started
  // by either tap would have left a quick save or an open slot view by now.
  s.world.RunFrames(2);
  EXPECT_TRUE(s.game->IsOpen());
  EXPECT_FALSE(s.adv->Saves().HasSave(story::SaveSlot::Quick()));
  EXPECT_FALSE(s.saveLoad->IsOpen());

  // The same end of story as before, but the replay flag now sends it to the gallery and leaves
  // the title closed.
  s.ReadToEnd();
  EXPECT_FALSE(s.game->IsOpen());
  EXPECT_TRUE(s.gallery->IsOpen()) << "a replayed scene ends in the gallery";
  EXPECT_FALSE(s.title->IsOpen());
  s.gallery->Back();
  EXPECT_TRUE(s.title->IsOpen()) << "the gallery's back goes to the title it was opened from";
}

TEST(StoryScreensTest, TheGalleryListsOnlyScenesReadOutsideReplaysAndSaysWhenThereAreNone) {
  Screens s;
  s.Boot();
  s.title->OnTapGallery();
  EXPECT_TRUE(s.gallery->Entries().empty());
  EXPECT_EQ(s.gallery->Listing(), (std::vector<std::string>{"还没有读过的场景"}));
  // The line in the list is a notice and not an entry, so index 0 has nothing to open and the view
  // stays.
  EXPECT_FALSE(s.gallery->Pick(0));
  EXPECT_TRUE(s.gallery->IsOpen());
  // A replay opened straight away (as a test can) leaves the record as it was.
  s.gallery->Close();
  s.game->OpenSceneGallery("Scene2");
  ASSERT_TRUE(s.ReadTo("场景二"));
  EXPECT_TRUE(s.adv->ReachedScenes().empty());
  // The preference is checked as well as the list in memory: a replay must not even create the
  // key.
  EXPECT_FALSE(s.world.Preferences().HasKey(story::AdvEngineComponent::kReachedScenesKey));
}

// Anywhere: the save and quick-save routines capture the screen at the end of the frame; the
// quick save drops its capture afterwards and the screen's opening drops any. Save points: each
// page that is one is captured, and the capture stays for the next save.
TEST(StoryScreensTest, TheCaptureKeptWithASaveFollowsTheSaveType) {
  {
    SCOPED_TRACE("anywhere");
    Screens s;
    s.Boot();
    s.adv->Saves().SetSaveType(story::SaveType::Anywhere);
    // A small texture is planted as a leftover, so that the clearing on opening can be seen.
    s.adv->Saves().SetCaptureTexture(std::make_shared<engine::Texture>(4, 4, "stale"));
    s.game->OpenStartLabel("Opening");
    EXPECT_EQ(s.adv->Saves().CaptureTexture(), nullptr) << "cleared when the screen opens";
    ASSERT_TRUE(s.ReadTo("第一页"));
    s.world.RunFrames(1);
    // The same page is captured in the save-point block below. Here the save type alone keeps a
    // finished page from being captured.
    EXPECT_FALSE(s.world.Logged("Capture"));
    EXPECT_EQ(s.adv->Saves().CaptureTexture(), nullptr);

    s.game->OnTapQSave();
    EXPECT_FALSE(s.adv->Saves().HasSave(story::SaveSlot::Quick())) << "the quick save waits for the frame's end";
    s.world.RunFrames(1);
    // The slot is read back through the save store, so the flag and the picture checked are those
    // that were written and not the capture in memory.
    const story::SaveData quick = s.adv->Saves().ReadSave(story::SaveSlot::Quick());
    ASSERT_TRUE(quick.hasSave);
    ASSERT_NE(quick.thumbnail, nullptr);
    EXPECT_EQ(quick.thumbnail->Width(), 1080);
    EXPECT_EQ(s.adv->Saves().CaptureTexture(), nullptr) << "dropped after the quick save";

    s.game->OnTapSave();
    // Like the quick save, this waits for the end of the frame to capture, so the slot view is up
    // only after a step.
    s.world.RunFrames(1);
    EXPECT_FALSE(s.game->IsOpen());
    ASSERT_TRUE(s.saveLoad->IsOpen());
    EXPECT_EQ(s.saveLoad->Mode(), story::SaveLoadMode::Save);
    EXPECT_EQ(s.saveLoad->PrevView(), s.game);
    EXPECT_NE(s.adv->Saves().CaptureTexture(), nullptr) << "kept for the slot the player picks";
    // The capture still held goes out with the slot: index 0 in save mode is slot 1, and its
    // picture is save_1.png.
    ASSERT_TRUE(s.saveLoad->Pick(0));
    EXPECT_TRUE(std::filesystem::exists(s.world.DataDir() / "save_1.png"));
  }
  {
    SCOPED_TRACE("save points");
    Screens s;
    s.Boot();
    // The type is not set in this block; the assertion holds the engine's default, on which the
    // rest depends.
    ASSERT_EQ(s.adv->Saves().GetSaveType(), story::SaveType::SavePoint);
    s.game->OpenStartLabel("Opening");
    ASSERT_TRUE(s.ReadTo("第一页"));
    EXPECT_TRUE(s.world.Logged("Capture"));
    // Holding the pointer keeps this texture alive, so the later comparisons by address can't be
    // fooled by a new texture at the same place.
    const auto first = s.adv->Saves().CaptureTexture();
    ASSERT_NE(first, nullptr) << "set at the end of the frame the page finished in";
    // Without clearing, the first page's line would still be found and the check on the second
    // page would fail.
    s.world.LogLines().Clear();
    ASSERT_TRUE(s.ReadTo("第二页"));
    s.world.RunFrames(1);
    EXPECT_FALSE(s.world.Logged("Capture")) << "the second page is no save point";
    EXPECT_EQ(s.adv->Saves().CaptureTexture(), first);
    // The quick save here uses the picture of the last save point and takes none of its own, so
    // there is nothing to drop afterwards.
    s.game->OnTapQSave();
    s.world.RunFrames(1);
    EXPECT_TRUE(s.adv->Saves().ReadSave(story::SaveSlot::Quick()).hasSave);
    EXPECT_EQ(s.adv->Saves().CaptureTexture(), first) << "a save point's capture outlives the quick save";
  }
}

TEST(StoryScreensTest, TheCaptureAreaRoundsTheCornerUpAndTheSizeDown) {
  struct Case {
    // The viewport is given in fractions of the screen, the area in whole pixels.
    engine::Rect viewport;
    int width, height;
    engine::RectInt area;
  };
  // First case: the corner is 0.09 x 2340 = 210.6, up to 211, and the height 0.82 x 2340 = 1918.8,
  // down to 1918. Second: 0.12 x 1536 = 184.32 goes up to 185. Last: 0.3f is slightly more than
  // 0.3, so a strict round-up of its exact product with 1000 would give 301 in place of 300.
  const Case cases[] = {
      {{0.0f, 0.09f, 1.0f, 0.82f}, 1080, 2340, {0, 211, 1080, 1918}},   // taller than the design
      {{0.12f, 0.0f, 0.75f, 1.0f}, 1536, 2048, {185, 0, 1152, 2048}},   // wider than the design
      {{0.0f, 0.0f, 1.0f, 1.0f}, 1080, 1920, {0, 0, 1080, 1920}},
      {{0.1f, 0.3f, 0.8f, 0.4f}, 1000, 1000, {100, 300, 800, 400}},     // float noise is no pixel
  };
  for (const Case& c : cases) {
    const engine::RectInt area = QuillUguiMainGame::CaptureArea(c.viewport, c.width, c.height);
    EXPECT_EQ(area, c.area) << c.width << "x" << c.height << " at " << c.viewport.x << "," << c.viewport.y
                            << ": " << area.x << "," << area.y << " " << area.width << "x" << area.height;
  }

  Screens s;
  // The first case once more, now through a camera and a real capture: the picture has the size of
  // the area, 1080 by 1918, and not that of the screen.
  s.world.Screen().SetSize(1080, 2340);
  auto* camera = testing_support::Spawn<engine::Camera>(s.world.Engine(), "LetterBoxCamera");
  camera->SetViewport({0.0f, 0.09f, 1.0f, 0.82f});
  const auto picture = s.game->CaptureScreen();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 1080);
  EXPECT_EQ(picture->Height(), 1918);
}

TEST(StoryScreensTest, ASlotSavedFromTheViewLoadsAfterARestartEvenWhileTheBootDataLoad) {
  // The process id keeps test runs going on side by side apart, and the removal clears what a run
  // with the same id may have left. The folder is chosen here because it has to outlast the first
  // fixture.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("starnotes-screens-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  {
    // The block ends this engine before the next one is made, so what the second one shows can
    // come only from the folder.
    Screens s(data);
    s.Boot();
    s.game->OpenStartLabel("Opening");
    ASSERT_TRUE(s.ReadTo("第一页"));
    // The clock is fixed because the slot's caption shows the time of the save.
    s.world.Clock().Set(engine::DateTime::FromParts(2026, 12, 24, 21, 5, 30));
    s.game->OnTapSave();
    s.world.RunFrames(1);
    ASSERT_TRUE(s.saveLoad->IsOpen());
    EXPECT_EQ(s.saveLoad->Entries().size(), 10u) << "save mode lists the numbered slots only";
    // Listing has a line ahead of the slots, so its index 3 is the third slot, whose entry and
    // button have index 2.
    EXPECT_EQ(s.saveLoad->Listing()[3], "3) No.3  （空）");
    // The third slot's button, as the player taps it.
    auto* list = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*s.saveLoad, "_listRoot"));
    // The cast gives null when the field is empty or holds something else, and the count guards
    // the index used next.
    ASSERT_TRUE(list && list->Children().size() == 10u);
    auto* third = list->Children()[2]->GetComponent<engine::Button>();
    ASSERT_NE(third, nullptr);
    third->Click();
    s.world.RunFrames(1);
    EXPECT_EQ(s.saveLoad->Listing()[3], "3) No.3  2026/12/24 21:05:30  第一页");
    // The button's own caption has to change along with the text listing; they are read separately
    // here.
    EXPECT_EQ(third->Owner().GetComponentInChildren<engine::Text>()->GetText(), "No.3  2026/12/24 21:05:30  第一页");
    EXPECT_TRUE(s.saveLoad->IsOpen()) << "the player may save into another slot";
    s.saveLoad->Back();
    EXPECT_TRUE(s.game->IsOpen());
    EXPECT_FALSE(s.saveLoad->Pick(20));
  }
  Screens s(data);
  // Boot is left out on purpose: the whole way from the title to the chosen slot is walked while
  // the data are still loading.
  ASSERT_TRUE(s.adv->IsLoadingBootData());
  s.title->Open();
  s.title->OnTapLoad();
  ASSERT_TRUE(s.saveLoad->IsOpen());
  EXPECT_EQ(s.saveLoad->Mode(), story::SaveLoadMode::Load);
  ASSERT_EQ(s.saveLoad->Entries().size(), 11u);
  EXPECT_EQ(s.saveLoad->Entries()[0].slot, story::SaveSlot::Auto()) << "the automatic save comes first";
  // With the automatic save in front, the numbered slots move up by one: No.3 was entry 2 in save
  // mode and is entry 3 here.
  EXPECT_EQ(story::SaveLoadView::Caption(s.saveLoad->Entries()[3]), "No.3  2026/12/24 21:05:30  第一页");
  EXPECT_FALSE(s.saveLoad->Pick(1)) << "an empty slot loads nothing";
  EXPECT_TRUE(s.saveLoad->IsOpen());
  ASSERT_TRUE(s.saveLoad->Pick(3));
  EXPECT_FALSE(s.saveLoad->IsOpen());
  ASSERT_TRUE(s.game->IsOpen());
  // Pick closes the list and opens the story screen at once, but the boot type stays Load until
  // the screen can act on it.
  EXPECT_EQ(s.game->GetBootType(), QuillUguiMainGame::BootType::Load);
  EXPECT_FALSE(s.game->IsInit()) << "the load waits for the boot data";
  s.Boot();
  // Once the data are in, the waiting screen needs frames of its own to start and to bring back
  // the saved page.
  s.world.RunFrames(2);
  EXPECT_TRUE(s.game->IsInit());
  EXPECT_EQ(s.Page(), "第一页");
  std::filesystem::remove_all(data);
}

TEST(StoryScreensTest, ButtonsShowWhileTheUiAllowsThemAndTheTogglesFollowTheEngine) {
  Screens s;
  // The fixture leaves these fields unset, so the objects are built and wired here before the
  // screen is first opened.
  engine::SceneObject& buttons = s.game->Owner().CreateChild("Buttons");
  auto* skip = buttons.CreateChild("Skip").AddComponent<engine::Toggle>();
  auto* autoPage = buttons.CreateChild("Auto").AddComponent<engine::Toggle>();
  Screens::Wire(*s.game, "buttons", &buttons);
  Screens::Wire(*s.game, "checkSkip", skip);
  Screens::Wire(*s.game, "checkAuto", autoPage);
  s.Boot();
  s.game->OpenStartLabel("Opening");
  s.world.RunFrames(2);
  EXPECT_TRUE(buttons.ActiveSelf());
  // The screen looks at the state once a frame, hence the step after each change. Two things are
  // tried one at a time: the status, then the menu button flag. Either one hides the buttons.
  s.adv->Ui().SetStatus(story::UiStatus::Backlog);
  s.world.RunFrames(1);
  EXPECT_FALSE(buttons.ActiveSelf());
  s.adv->Ui().SetStatus(story::UiStatus::Default);
  s.adv->Ui().SetShowingMenuButton(false);
  s.world.RunFrames(1);
  EXPECT_FALSE(buttons.ActiveSelf());
  s.adv->Ui().SetShowingMenuButton(true);
  s.world.RunFrames(1);
  ASSERT_TRUE(buttons.ActiveSelf());

  // This way round the engine changes and the toggle follows; the tap below goes from the toggle
  // to the engine.
  s.adv->SetAutoPage(true);
  s.world.RunFrames(1);
  EXPECT_TRUE(autoPage->IsOn());
  skip->Click();  // the player's tap switches the engine
  // Skipping is read after a further frame, so a screen that wrote the engine's earlier state back
  // over the tap would be caught.
  s.world.RunFrames(1);
  EXPECT_TRUE(s.adv->IsSkip());
  s.game->Close();
  EXPECT_FALSE(s.adv->IsSkip()) << "closing switches skipping off";
  EXPECT_FALSE(s.adv->IsUiOpen());
}

// The busy indicator follows the engine's loads while the screen is open, and goes with the
// screen; the characters go when the screen comes back from a list the menu opened.
TEST(StoryScreensTest, TheBusyIndicatorFollowsTheLoadsAndTheCharactersGoAfterTheMenusLists) {
  Screens s;
  engine::SceneObject& busy = s.world.Engine().CreateObject("Busy");
  Screens::Wire(*s.systemUi, "_busyIndicator", &busy);
  // Two panels are needed, since what happens to the characters depends on which view the menu
  // came from.
  auto* menu = testing_support::Spawn<ADV::MenuPanel>(s.world.Engine(), "Menu");
  menu->Close();
  auto* list = testing_support::Spawn<ADV::MenuPanel>(s.world.Engine(), "DatabaseList");
  list->Close();
  s.Boot();
  s.game->OpenStartLabel("Opening");
  s.world.RunFrames(1);
  EXPECT_FALSE(busy.ActiveSelf());
  // Asked for in a frame's input phase, as a tap would, the chapter is in during the next one.
  const auto loadChapter = [&s] {
    // The returned task is dropped, as nobody waits for the chapter; the indicator is what the
    // test watches.
    s.world.Engine().Post(s.adv->Scope(), [&s] { (void)s.adv->LoadChapterAsync("chapters/ch1"); });
  };
  loadChapter();
  s.world.RunFrames(1);
  EXPECT_TRUE(busy.ActiveSelf()) << "a chapter on its way in";
  s.world.RunFrames(1);
  EXPECT_FALSE(busy.ActiveSelf());
  // The chapter is in already, yet asking for it again still shows the indicator for a frame,
  // which gives a load to interrupt.
  loadChapter();
  s.world.RunFrames(1);
  ASSERT_TRUE(busy.ActiveSelf());
  // Closed in the middle of a load and checked without another frame: the indicator must not wait
  // for the load to finish.
  s.game->Close();
  EXPECT_FALSE(busy.ActiveSelf()) << "the indicator goes with the screen";

  s.adv->Graphics().CharacterLayer()->CreateChild("おとめ");
  Screens::Wire(*s.game, "_menuPanel", menu);
  // The menu's previous view decides. When it is the story screen, the menu was just opened and
  // left, and the characters stay; when it is another list, opening the story screen empties the
  // layer.
  menu->SetPrevView(s.game);
  s.game->Open();
  EXPECT_EQ(s.adv->Graphics().CharacterLayer()->Children().size(), 1u) << "back from the menu itself";
  menu->SetPrevView(list);
  s.game->Open();
  EXPECT_TRUE(s.adv->Graphics().CharacterLayer()->Children().empty());
}

TEST(StoryScreensTest, AChapterLoadedByAddressWaitsInTheLoadingViewThenStartsAtItsLabel) {
  Screens s;
  auto* chapters = testing_support::Spawn<ADV::SampleChapter0>(s.world.Engine(), "Chapters");
  Screens::Wire(*chapters, "title", s.title);
  Screens::Wire(*chapters, "loadWait", s.loadWait);
  Screens::Wire(*chapters, "mainGame", s.game);
  // The two lists go together by index: address 0 starts at Chapter1, while address 1 has no
  // scenario to load.
  chapters->SetChapters({"chapters/ch1", "chapters/missing"}, {"Chapter1", "Nowhere"});
  s.Boot();
  (void)s.adv->Assets().GetFile("Otome_2/Texture/Tips/a");
  (void)s.adv->Assets().GetFile("https://cdn.example/remote.png");
  s.title->Open();
  // This listener fails the test if it is ever called. The loader has to put its own in its place,
  // which the count of 1 further down confirms; adding to it would give 2.
  s.loadWait->AddCloseListener([] { ADD_FAILURE() << "the loader replaces the listeners"; });

  auto loaded = chapters->LoadChaptersAsync(0);
  EXPECT_FALSE(loaded.IsDone()) << "the chapter arrives in a later frame";
  for (int i = 0; i < 5 && !loaded.IsDone(); ++i) s.world.RunFrames(1);
  ASSERT_TRUE(loaded.IsDone());
  EXPECT_TRUE(loaded.Result());
  EXPECT_TRUE(s.adv->HasChapter("chapters/ch1"));
  EXPECT_TRUE(s.world.Logged("[SampleChapter0]Not Support Type"));
  EXPECT_TRUE(s.world.Logged("[SampleChapter0]DownLoad Size = 0"));
  EXPECT_FALSE(s.title->IsOpen());
  ASSERT_TRUE(s.loadWait->IsOpen());
  EXPECT_EQ(s.loadWait->Mode(), story::LoadWaitMode::Chapter);
  EXPECT_EQ(s.loadWait->CloseListenerCount(), 1u);
  // The chapter itself is in but files are still on their way, which is what keeps the view open.
  EXPECT_TRUE(s.adv->Assets().IsDownloading());

  for (int i = 0; i < 30 && s.loadWait->IsOpen(); ++i) s.world.RunFrames(1);
  EXPECT_FALSE(s.loadWait->IsOpen()) << "closes once the files are in";
  ASSERT_TRUE(s.game->IsOpen());
  s.world.RunFrames(1);
  EXPECT_EQ(s.Page(), "第一章");

  // A second load of the same chapter reads nothing again; an address with no scenario stops.
  s.world.LogLines().Clear();
  // Index 1 ends in the address without a scenario, so the task finishes with false and a log line
  // instead of waiting for ever.
  auto again = chapters->LoadChaptersAsync(1);
  for (int i = 0; i < 5 && !again.IsDone(); ++i) s.world.RunFrames(1);
  ASSERT_TRUE(again.IsDone());
  EXPECT_FALSE(again.Result());
  EXPECT_TRUE(s.world.Logged("did not load"));
  // There are two chapters, so 7 is out of range. The result is read without running a frame: the
  // refusal comes at once.
  EXPECT_FALSE(chapters->LoadChaptersAsync(7).Result());
}

TEST(StoryScreensTest, TheLoadingViewWithoutListenersReturnsAndTheTitleTakesTheChapterOver) {
  Screens s;
  // No Boot yet, so the view has something to wait for although no chapter was asked for.
  s.title->Open();
  s.title->OnTapDownLoad();
  ASSERT_TRUE(s.loadWait->IsOpen());
  EXPECT_EQ(s.loadWait->Mode(), story::LoadWaitMode::Default);
  EXPECT_TRUE(s.loadWait->IsWaiting()) << "the boot data are still loading";
  s.Boot();
  s.world.RunFrames(1);
  EXPECT_FALSE(s.loadWait->IsOpen());
  EXPECT_TRUE(s.title->IsOpen()) << "with nobody listening, back to the title";

  // The title's handler has to clear the listeners, close itself and start the story at the label
  // given; a listener is added so that the clearing shows.
  s.loadWait->AddCloseListener([] {});
  s.title->OnCloseLoadChapter("Scene2");
  EXPECT_EQ(s.loadWait->CloseListenerCount(), 0u);
  EXPECT_FALSE(s.title->IsOpen());
  ASSERT_TRUE(s.game->IsOpen());
  s.world.RunFrames(1);
  EXPECT_EQ(s.Page(), "场景二");
}

TEST(StoryScreensTest, SettingsAreAppliedKeptAndReadAgainByTheNextEngine) {
  Screens s;
  s.Boot();
  s.title->Open();
  s.title->OnTapConfig();
  ASSERT_TRUE(s.config->IsOpen());
  EXPECT_EQ(s.config->Listing()[1], "1) 文字速度 30字/秒");
  ASSERT_TRUE(s.config->Step(0, +1));
  // The delay's upper end is 5 seconds, so 9 is kept as 5.
  ASSERT_TRUE(s.config->Set(story::ConfigItem::AutoPageDelay, 9.0f));  // clamped
  ASSERT_TRUE(s.config->Step(4, -1));
  EXPECT_DOUBLE_EQ(s.adv->Player().TypingSpeed(), 40.0);
  EXPECT_DOUBLE_EQ(s.adv->AutoPageDelay(), 5.0);
  EXPECT_FLOAT_EQ(s.adv->Sound().Volume(story::SoundGroup::Voice), 0.9f);
  EXPECT_EQ(s.config->Listing()[5], "5) 语音音量 90%");
  // The five settings have the indexes 0 to 4; one past the end is refused.
  EXPECT_FALSE(s.config->Step(5, 1));
  // A drag of the slider is a change too.
  auto* list = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*s.config, "_listRoot"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Children().size(), 5u);
  // The list's objects have no line ahead of them, so child 3 is setting 3, the music volume.
  auto* slider = list->Children()[3]->GetComponent<engine::Slider>();
  ASSERT_NE(slider, nullptr);
  slider->SetValueFromUser(0.25f);
  s.world.RunFrames(1);
  EXPECT_FLOAT_EQ(s.adv->Sound().Volume(story::SoundGroup::Bgm), 0.25f);
  s.config->Back();
  EXPECT_TRUE(s.title->IsOpen());

  // The next engine of this installation reads them from the preferences.
  s.adv->Owner().Destroy();
  s.world.RunFrames(1);
  auto* next = testing_support::Spawn<story::AdvEngineComponent>(s.world.Engine(), "AdvEngine2", kScreens,
                                                                 s.world.DataDir());
  // Neither Boot nor a frame comes before these checks: the kept settings must be in force as soon
  // as the component is there.
  EXPECT_DOUBLE_EQ(next->Player().TypingSpeed(), 40.0);
  EXPECT_DOUBLE_EQ(next->AutoPageDelay(), 5.0);
  EXPECT_FLOAT_EQ(next->Sound().Volume(story::SoundGroup::Bgm), 0.25f);
  EXPECT_FLOAT_EQ(next->Sound().Volume(story::SoundGroup::Voice), 0.9f);
  // This volume was never touched, so it shows that the values kept for the other groups do not
  // spill over.
  EXPECT_FLOAT_EQ(next->Sound().Volume(story::SoundGroup::Se), 1.0f);
}

}  // namespace
