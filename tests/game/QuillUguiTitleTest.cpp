// The title screen: the daily short story's windows, free or for a video, the header hidden, and
// the buttons to the hub and the privacy policy.
#include "game/QuillUguiTitle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/UrlOpener.h"
#include "game/QuillUguiMainGame.h"
#include "game/ScreenWorld.h"
#include "game/StartSelectPanel.h"

namespace game_test {
namespace {

using engine::DateTime;

class QuillUguiTitleTest : public ScreenWorld {
 protected:
  QuillUguiTitleTest() {
    // Addresses go to a recorder, so tests can read what would have been opened and no browser
    // starts.
    world.Engine().Services().urlOpener = &opener;
    engine::SceneObject& canvas = *world.Engine().FindObject("Canvas");
    // The main game and the hub are real screens, closed here so that finding one open later shows
    // that the title opened it.
    mainGame = canvas.CreateChild("MainGame").AddComponent<ADV::QuillUguiMainGame>();
    mainGame->Close();
    hub = world.Resources()
              .Instantiate(world.Resources().Load(ScreenTemplatePaths::StartSelectPanel), &canvas)
              ->GetComponent<ADV::StartSelectPanel>();
    hub->Close();
    engine::SceneObject& object = canvas.CreateChild("Title");
    // The batch stays in scope to the end of the constructor, so it spans adding the title and
    // linking all its fields.
    engine::CreationBatch batch(world.Engine());
    title = object.AddComponent<ADV::QuillUguiTitle>();
    for (const char* name : {"MainGameButton", "SimpleGameButton", "PrivacyButton"})
      object.CreateChild(name).AddComponent<engine::Button>();
    engine::SetFieldTarget(*title, "_btnMainGame", object.Find("MainGameButton"));
    engine::SetFieldTarget(*title, "_btnSimpleGame", object.Find("SimpleGameButton"));
    engine::SetFieldTarget(*title, "_btnPrivacypolicy", object.Find("PrivacyButton"));
    // Slot 0 is the picture for a free story and slot 1 the one for a video; swapping them would
    // turn the expectations round.
    engine::SetFieldTarget(*title, "_simpleGameTitles[0]", &object.CreateChild("Free"));
    engine::SetFieldTarget(*title, "_simpleGameTitles[1]", &object.CreateChild("ForVideo"));
    engine::SetFieldTarget(*title, "downloadButton", &object.CreateChild("Download"));
    engine::SetFieldTarget(*title, "mainGame", mainGame);
    engine::SetFieldTarget(*title, "startSelectPanel", hub);
  }
  void At(int day, int hour, int minute) { world.Clock().Set(DateTime::FromParts(2026, 12, day, hour, minute, 0)); }
  // The stamp is stored as text in the form ToText() writes, the same form the game keeps in this
  // parameter.
  void LastPlayed(int day, int hour, int minute) {
    Params().SetString("SimpleGameDateTime", DateTime::FromParts(2026, 12, day, hour, minute, 0).ToText());
  }
  void OpenTitle() {
    title->Open();
    world.RunFrames(1);
  }
  // This reads the child's own active flag and ignores its parents. The child must exist, as the
  // pointer is not checked.
  bool Shown(const char* child) { return title->Owner().Find(child)->ActiveSelf(); }
  void Tap(const char* button) {
    title->Owner().Find(button)->GetComponent<engine::Button>()->Click();
    world.RunFrames(3);
  }

  engine::RecordingUrlOpener opener;
  ADV::QuillUguiMainGame* mainGame = nullptr;
  ADV::StartSelectPanel* hub = nullptr;
  ADV::QuillUguiTitle* title = nullptr;
};

TEST_F(QuillUguiTitleTest, TheShortStoryIsFreeOutsideTodaysWindowAndForAVideoInsideIt) {
  struct Case {
    int day, hour, minute;      // last played
    int nowDay, nowHour, nowMinute;
    bool free;
  };
  // With now at 23 December 15:00 the window runs from the 22nd 20:00 to the 23rd 20:00: the 23rd
  // at 10:00 is inside and costs a video, the 22nd at 19:00 is outside and free. At 21:00 the
  // window still ends at 20:00 that day, so 20:30 is already past it.
  const Case cases[] = {
      {23, 10, 0, 23, 15, 0, false},  // today 10:00, now 15:00
      {22, 19, 0, 23, 15, 0, true},   // yesterday 19:00
      {23, 20, 30, 23, 21, 0, true},  // 20:30 and now 21:00: the window has just ended
      {22, 21, 0, 23, 10, 0, false},  // yesterday 21:00 lies inside today's window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << " " << c.hour << ":" << c.minute);
    // The clock and the stamp are set before the opening, since the pictures are checked right
    // after it.
    At(c.nowDay, c.nowHour, c.nowMinute);
    LastPlayed(c.day, c.hour, c.minute);
    OpenTitle();
    EXPECT_EQ(Shown("Free"), c.free);
    EXPECT_EQ(Shown("ForVideo"), !c.free);
    title->Close();
  }
}

TEST_F(QuillUguiTitleTest, OpeningHidesTheHeaderAndTheDownloadButton) {
  // The header is shown first, so that its absence afterwards is the work of the opening.
  systemUi->ShowHeader(true);
  OpenTitle();
  EXPECT_FALSE(systemUi->IsHeaderShown());
  EXPECT_FALSE(Shown("Download"));
}

TEST_F(QuillUguiTitleTest, AFreeShortStoryStartsAtOnceAndIsStamped) {
  At(23, 15, 0);
  LastPlayed(22, 19, 0);
  OpenTitle();
  Tap("SimpleGameButton");
  EXPECT_EQ(ads->videosShown, 0);
  // The first 13 characters cover the date and the hour. Minutes and seconds are left out, as the
  // clock may move while frames run.
  EXPECT_EQ(Params().GetString("SimpleGameDateTime").substr(0, 13), "2026/12/23 15");
  EXPECT_FALSE(title->IsOpen());
  EXPECT_TRUE(mainGame->IsOpen());
}

TEST_F(QuillUguiTitleTest, InsideTheWindowTheShortStoryNeedsAWatchedVideo) {
  At(23, 15, 0);
  LastPlayed(23, 10, 0);
  // A copy of the stamp, to show that a failed video leaves it as it was and a watched one
  // replaces it.
  const std::string stamped = Params().GetString("SimpleGameDateTime");
  ads->next = Video::Failed;
  OpenTitle();
  Tap("SimpleGameButton");
  EXPECT_EQ(ads->videosShown, 1);
  const DialogTranscript* error = WaitForDialog();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->TitleForTranscript(), "广告错误");
  EXPECT_EQ(Params().GetString("SimpleGameDateTime"), stamped);
  EXPECT_TRUE(title->IsOpen());
  EXPECT_FALSE(mainGame->IsOpen());

  ads->next = Video::Watched;
  // The failed try has used nothing up: the same button works again on the title, which stayed
  // open, and plays a second video.
  Tap("SimpleGameButton");
  EXPECT_EQ(ads->videosShown, 2);
  EXPECT_NE(Params().GetString("SimpleGameDateTime"), stamped);
  EXPECT_TRUE(mainGame->IsOpen());
}

TEST_F(QuillUguiTitleTest, TheMainGameButtonKeepsAScreenshotAndOpensTheHub) {
  OpenTitle();
  Tap("MainGameButton");
  EXPECT_FALSE(title->IsOpen());
  EXPECT_TRUE(hub->IsOpen());
  // The picture lands in the world's own data folder under a fixed name, so a later one would have
  // the same path.
  EXPECT_TRUE(std::filesystem::exists(world.DataDir() / "image.png"));
}

TEST_F(QuillUguiTitleTest, ThePrivacyPolicyOpensInTheBrowser) {
  OpenTitle();
  Tap("PrivacyButton");
  // An assertion rather than an expectation, because the next line reads the first entry and needs
  // it to exist.
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(opener.Urls()[0], "https://www.lumora-games.invalid/static/PrivacyPolicy.html");
}

}  // namespace
}  // namespace game_test
