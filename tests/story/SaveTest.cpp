/*
 * Runs small stories, saves them and loads the saves back, then compares parameters, position,
 * page text, log lines and the files on disk. A position is a label plus an offset in rows, and
 * the tests follow it through restarts, edited scenarios and damaged files. Where one story has to
 * read what another wrote, a separate StoryWorld owns the data directory and outlives both.
 * Loading takes effect as frames run, so checks of the page follow a RunFrames call.
 */
#include "story/SaveManager.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/DurableWrite.h"
#include "engine/Texture.h"
#include "story/StoryWorld.h"

namespace story::testing {
namespace {

// Holds variants of one scenario, "v1", "shifted", "cut" and "inserted", so that a save made on
// one can be loaded on another.
const std::filesystem::path kSaves = kStoryData / "saves";

// A started story on the given content, at the page with the text.
struct Story {
  // AddEngine and Boot must come first, since the next line already uses world.adv. Pass a dataDir
  // to work on the files of an earlier story; without one, the files are found under this world's
  // own DataDir().
  explicit Story(const std::filesystem::path& content, const std::filesystem::path& dataDir = {}) {
    world.AddEngine(content, dataDir);
    world.Boot();
    world.adv->Player().SetTypingSpeed(0);
  }
  AdvEngineComponent& Adv() { return *world.adv; }
  SaveManager& Saves() { return world.adv->Saves(); }
  StoryWorld world;
};

// Covers both scopes: player_name belongs to the save and must come back, while Money is
// system-scoped and must keep the value it has when the save is loaded.
TEST(SaveTest, RoundTripRestoresParametersAndPosition) {
  Story story(kStoryData / "engine");
  story.Saves().SetSaveType(SaveType::Anywhere);
  story.Adv().StartGame();
  story.Adv().Params().SetString("player_name", "小雪");
  story.Adv().Params().SetInt("Money", 50);  // system: not part of a save
  ASSERT_TRUE(story.world.RunToPage("早上好，小雪。"));
  ASSERT_TRUE(story.Saves().WriteSave(3));
  EXPECT_TRUE(std::filesystem::exists(story.world.DataDir() / "save_3.json"));
  EXPECT_TRUE(story.Saves().HasSave(SaveSlot::Numbered(3)));
  EXPECT_FALSE(story.Saves().HasSave(SaveSlot::Numbered(4)));

  // Both values and the page are changed after the save, so a load that did nothing would fail the
  // checks below.
  story.Adv().Params().SetString("player_name", "别人");
  story.Adv().Params().SetInt("Money", 70);
  story.Adv().AdvancePage();
  story.world.RunFrames(2);

  const SaveData save = story.Saves().ReadSave(SaveSlot::Numbered(3));
  ASSERT_TRUE(save.hasSave);
  EXPECT_EQ(save.position, (Position{"Start", 1}));
  // The exact time can be compared only because the test world runs on a set clock, not on the
  // machine's.
  EXPECT_EQ(save.savedAt, "2026/12/23 10:00:00");
  story.Adv().LoadSave(save);
  story.world.RunFrames(1);
  EXPECT_EQ(story.Adv().Params().GetString("player_name"), "小雪");
  EXPECT_EQ(story.Adv().Params().GetInt("Money"), 70) << "system values stay as they are";
  EXPECT_EQ(story.world.PageText(), "早上好，小雪。");
}

// The first story is destroyed at the end of its block, so the second one can know the quick save
// only from the data directory.
TEST(SaveTest, QuickSaveAndSlotsSurviveARestart) {
  std::filesystem::path dataDir;
  StoryWorld keeper;  // owns the data directory for both runs
  dataDir = keeper.DataDir();
  {
    Story story(kStoryData / "engine", dataDir);
    story.Adv().StartAtLabel("Choices");
    story.world.RunFrames(1);
    ASSERT_TRUE(story.Adv().Player().IsChoosing());
    // Saved before the selection that sets met_hero, so after loading the flag must be false and
    // both choices must be on offer again.
    EXPECT_TRUE(story.Saves().QuickSave());
    story.Adv().Player().Select(0);
    story.world.RunFrames(1);
    EXPECT_TRUE(story.Adv().Params().GetBool("met_hero"));
  }
  Story again(kStoryData / "engine", dataDir);
  ASSERT_TRUE(again.Saves().HasSave(SaveSlot::Quick()));
  again.Adv().StartGame();  // the engine plays something else first
  again.world.RunFrames(1);
  ASSERT_TRUE(again.Saves().QuickLoad());
  again.world.RunFrames(1);
  EXPECT_TRUE(again.Adv().Player().IsChoosing()) << "the whole choice is offered again";
  EXPECT_EQ(again.Adv().Player().Choices().size(), 2u);
  EXPECT_FALSE(again.Adv().Params().GetBool("met_hero"));
}

// A save of the row "c" (two rows after *Chapter1) loaded into edited scenarios.
TEST(SaveTest, SaveMadeBeforeAnEditStillLoads) {
  StoryWorld keeper;
  {
    Story story(kSaves / "v1", keeper.DataDir());
    story.Adv().StartAtLabel("Chapter1");
    ASSERT_TRUE(story.world.RunToPage("c"));
    ASSERT_TRUE(story.Saves().WriteSave(1));
  }
  struct Case {
    const char* content;
    const char* page;
    bool warned;
  };
  // The offset counts from the label, so in "shifted" two rows after *Chapter1 is still page "c".
  // In "cut" the label has a single row left and offset 2 points past it, so the story starts at
  // the label and logs that.
  for (const Case& c : {Case{"v1", "c", false}, Case{"shifted", "c", false}, Case{"cut", "a (only row left)", true}}) {
    SCOPED_TRACE(c.content);
    Story story(kSaves / c.content, keeper.DataDir());
    const SaveData save = story.Saves().ReadSave(SaveSlot::Numbered(1));
    ASSERT_TRUE(save.hasSave);
    // The file also stores a fingerprint, which the expected value lacks, so this comparison rests
    // on label and offset.
    EXPECT_EQ(save.position, (Position{"Chapter1", 2}));
    story.Adv().LoadSave(save);
    story.world.RunFrames(1);
    EXPECT_EQ(story.world.PageText(), c.page);
    EXPECT_EQ(story.world.Logged("no longer exists in the scenario; starting at the label"), c.warned);
  }
}

// The save file keeps the row's fingerprint, so a row inserted between the label and the saved
// row does not move the save; a file without one (or with a damaged one) loads by its offset.
TEST(SaveTest, SaveFileKeepsTheRowFingerprintAndOldFilesLoadByOffset) {
  StoryWorld keeper;
  {
    Story story(kSaves / "v1", keeper.DataDir());
    story.Adv().StartAtLabel("Chapter1");
    ASSERT_TRUE(story.world.RunToPage("c"));
    ASSERT_TRUE(story.Saves().WriteSave(1));
  }
  const auto file = engine::ReadWholeFile(keeper.DataDir() / "save_1.json");
  ASSERT_TRUE(file);
  nlohmann::json json = nlohmann::json::parse(*file);
  ASSERT_TRUE(json["position"].contains("fingerprint")) << json.dump();
  // Makes two more files from the same save: slot 2 has no fingerprint at all, and slot 3 has one
  // whose row entry cannot be read.
  json["position"].erase("fingerprint");
  ASSERT_TRUE(engine::WriteFileDurably(keeper.DataDir() / "save_2.json", json.dump()));
  json["position"]["fingerprint"] = {{"row", "not a hash"}};
  ASSERT_TRUE(engine::WriteFileDurably(keeper.DataDir() / "save_3.json", json.dump()));

  struct Case {
    int slot;
    const char* page;
    const char* log;
  };
  // In "inserted" the saved row has moved from + 2 to + 3. Slot 1 finds it by its fingerprint and
  // shows "c"; slots 2 and 3 have only the offset 2 to go by and show "b". A null log means that
  // no line is expected, not that silence is checked.
  for (const Case& c : {Case{1, "c", "its row is now + 3 (was + 2)"}, Case{2, "b", nullptr},
                        Case{3, "b", "the row fingerprint of a save is not readable"}}) {
    SCOPED_TRACE(c.slot);
    Story story(kSaves / "inserted", keeper.DataDir());
    const SaveData save = story.Saves().ReadSave(SaveSlot::Numbered(c.slot));
    ASSERT_TRUE(save.hasSave);
    // A damaged fingerprint is read as none at all, and the rest of the save stays usable.
    EXPECT_EQ(save.position.fingerprint.has_value(), c.slot == 1);
    story.Adv().LoadSave(save);
    story.world.RunFrames(1);
    EXPECT_EQ(story.world.PageText(), c.page);
    if (c.log) {
      EXPECT_TRUE(story.world.Logged(c.log));
    }
    EXPECT_FALSE(story.world.Logged("changed since the save:"));
  }
}

// A missing row can fall back to its label, but a missing label leaves nowhere to start, so
// loading ends the story. The save is built by hand, which is why hasSave has to be set.
TEST(SaveTest, SaveWhoseLabelIsGoneEndsTheStoryWithALogLine) {
  Story story(kSaves / "v1");
  SaveData save;
  save.hasSave = true;
  save.position = Position{"Chapter9", 0};
  story.Adv().LoadSave(save);
  story.world.RunFrames(1);
  EXPECT_TRUE(story.world.Logged("the label is gone"));
  EXPECT_TRUE(story.Adv().IsEndScenario());
}

TEST(SaveTest, DamagedOrUnknownSavesAreRefusedAndLeftUntouched) {
  Story story(kStoryData / "engine");
  const auto path = story.world.DataDir() / "save_2.json";
  nlohmann::json future = {{"format", "starnotes-save"}, {"version", 99}, {"position", {{"label", "Start"}, {"offset", 0}}},
                           {"parameters", nlohmann::json::object()}};
  // A syntax error is reported with line and column, both counted from 1; a fault found in
  // well-formed JSON is reported with the file name alone.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
    const char* diagnostic;  // what the refused save reports, as the check prints it
  };
  for (const Case& c :
       {Case{"torn", "{\"format\":\"starnotes-save\",\"vers", "it is not readable JSON",
             "save_2.json:1:33: error: it is not readable JSON"},
        Case{"broken inside", "{\n \"format\": \"starnotes-save\",\n \"version\": 1,,\n}", "it is not readable JSON",
             "save_2.json:3:15: error: it is not readable JSON"},
        Case{"future", future.dump(), "its format version 99 is not known",
             "save_2.json: error: its format version 99 is not known (this game writes version 1)"},
        Case{"other file", "[1,2,3]", "it does not hold a save", "save_2.json: error: it does not hold a save"},
        // Members of the wrong JSON type are refusals, never exceptions.
        Case{"number as format", R"({"format":7,"version":1})", "it does not hold a save",
             "save_2.json: error: it does not hold a save"},
        Case{"text as version", R"({"format":"starnotes-save","version":"1"})", "it does not hold a save",
             "save_2.json: error: it does not hold a save"},
        Case{"array as position", R"({"format":"starnotes-save","version":1,"position":[],"parameters":{}})",
             "its position or parameters are missing", "save_2.json: error: its position or parameters are missing"},
        Case{"float offset",
             R"({"format":"starnotes-save","version":1,"position":{"label":"Start","offset":1.5},"parameters":{}})",
             "its position is not readable", "save_2.json: error: its position is not readable"},
        Case{"number as page",
             R"({"format":"starnotes-save","version":1,"position":{"label":"Start","offset":0},"parameters":{},"pageText":5})",
             "its pageText is not a text", "save_2.json: error: its pageText is not a text"},
        Case{"too deep", std::string(1000, '[') + std::string(1000, ']'), "it is not readable JSON",
             "save_2.json:1:65: error: it is not readable JSON"},
        // The last one is the file the deliberate save below finds.
        Case{"bad position", R"({"format":"starnotes-save","version":1,"position":{"label":3},"parameters":{}})",
             "its position is not readable", "save_2.json: error: its position is not readable"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine::WriteFileDurably(path, c.bytes));
    const SaveData refused = story.Saves().ReadSave(SaveSlot::Numbered(2));
    EXPECT_FALSE(refused.hasSave);
    ASSERT_TRUE(refused.problem);
    EXPECT_EQ(engine::FormatDiagnostic(*refused.problem), c.diagnostic);
    // A refused file counts as no save, although it is still on disk.
    EXPECT_FALSE(story.Saves().HasSave(SaveSlot::Numbered(2)));
    EXPECT_TRUE(story.world.Logged(std::string("refused save_2.json: ") + c.reason));
    EXPECT_TRUE(engine::ReadWholeFile(path) == c.bytes) << "the refusal writes nothing";
  }
  // A deliberate save over the refused file keeps a copy of it first.
  story.Saves().SetSaveType(SaveType::Anywhere);
  // WriteSave needs a playing scenario, so the story is started before the deliberate save.
  story.Adv().StartGame();
  story.world.RunFrames(1);
  ASSERT_TRUE(story.Saves().WriteSave(2));
  EXPECT_EQ(engine::ReadWholeFile(story.world.DataDir() / "save_2.json.refused"), std::optional<std::string>(
      R"({"format":"starnotes-save","version":1,"position":{"label":3},"parameters":{}})"));
  const SaveData written = story.Saves().ReadSave(SaveSlot::Numbered(2));
  EXPECT_TRUE(written.hasSave);
  EXPECT_FALSE(written.problem);
}

// An unreadable file must not block the automatic save. Its bytes are kept under the same name
// with ".refused" added, as for a numbered slot.
TEST(SaveTest, OverAFileOfWrongTypesTheAutomaticSaveIsWrittenAndTheOldFileKept) {
  Story story(kStoryData / "engine");
  const auto path = story.world.DataDir() / "save_auto.json";
  const std::string wrong = R"({"format":1,"version":"x","position":"Start"})";
  ASSERT_TRUE(engine::WriteFileDurably(path, wrong));
  story.Adv().StartGame();
  story.world.RunFrames(2);  // the first page is a save point: written at the end of the frame
  EXPECT_TRUE(story.Saves().ReadSave(SaveSlot::Auto()).hasSave);
  EXPECT_EQ(engine::ReadWholeFile(story.world.DataDir() / "save_auto.json.refused"), wrong);
}

// By default nlohmann's dump() throws on bytes that are not UTF-8, so such a name could cost the
// player the whole save. The test asks for a written save with at least one replacement character
// in the name; how many there are is left open.
TEST(SaveTest, TextThatIsNotUtf8IsSavedWithReplacementCharactersAndOneWarning) {
  Story story(kStoryData / "engine");
  story.Saves().SetSaveType(SaveType::Anywhere);
  story.Adv().StartGame();
  story.world.RunFrames(1);
  // A name typed in a legacy encoding (GBK for 你好).
  story.Adv().Params().SetString("player_name", "\xC4\xE3\xBA\xC3");
  ASSERT_TRUE(story.Saves().WriteSave(1));
  EXPECT_TRUE(story.world.Logged("is not valid UTF-8; its bad bytes are written as U+FFFD"));
  const SaveData save = story.Saves().ReadSave(SaveSlot::Numbered(1));
  ASSERT_TRUE(save.hasSave);
  const std::string stored = save.parameters["params"]["player_name"].get<std::string>();
  EXPECT_NE(stored.find("\uFFFD"), std::string::npos) << stored;
}

TEST(SaveTest, AutomaticSaveFollowsSavePointPagesAndIsWrittenAtTheEndOfTheFrame) {
  StoryWorld keeper;
  {
    Story story(kStoryData / "engine", keeper.DataDir());
    story.Adv().StartGame();
    story.world.RunFrames(1);  // the first page is a save point
    ASSERT_TRUE(story.Saves().HasAutoSave());
    EXPECT_EQ(story.Saves().AutoSave().position, (Position{"Start", 1}));
    EXPECT_TRUE(std::filesystem::exists(keeper.DataDir() / "save_auto.json")) << "written by the end of the frame";

    // TimeStamp-style refresh from a command: the current state, whatever the page.
    story.Adv().AdvancePage();
    story.world.RunFrames(1);  // held at *Hold
    // The refresh changes the automatic save in memory first, and HasUnsavedAutoSave stays true
    // until it reaches the file. The pause writes it at once, with no further frame needed.
    story.Saves().UpdateAutoSave();
    EXPECT_TRUE(story.Saves().HasUnsavedAutoSave());
    story.world.Engine().SendPause(true);
    EXPECT_FALSE(story.Saves().HasUnsavedAutoSave()) << "written on pause";

    // "第二页" is not a save point: the automatic save stays at *Hold.
    story.Adv().Engine().RaiseCustomTrigger();
    story.world.RunFrames(3);
    ASSERT_EQ(story.world.PageText(), "第二页");
    EXPECT_EQ(story.Saves().AutoSave().position, (Position{"Hold", 0}));
  }
  Story again(kStoryData / "engine", keeper.DataDir());
  EXPECT_FALSE(again.Saves().HasAutoSave()) << "not read until asked";
  // HasAutoSave answers from memory, so a new story has to read the file explicitly before it can
  // use AutoSave().
  again.Saves().ReadAutoSaveFromStorage();
  ASSERT_TRUE(again.Saves().HasAutoSave());
  again.Adv().LoadSave(again.Saves().AutoSave());
  again.world.RunFrames(1);
  EXPECT_EQ(again.Adv().Params().GetInt("Day"), 2) << "the save was made after Day += 1";
  EXPECT_TRUE(again.Adv().Player().IsPlaying());
  EXPECT_TRUE(again.world.manager->Marks().empty()) << "held again at *Hold";
}

// Both slots are written at the same moment, with no frame in between. SavePoint stores the state
// kept from the last save-point page, parameters included: Start + 1 with Day 1. Anywhere stores
// the present state: Hold + 0 with Day 2.
TEST(SaveTest, SaveTypeDecidesBetweenTheLastSavePointAndNow) {
  Story story(kStoryData / "engine");
  story.Adv().StartGame();
  story.world.RunFrames(1);
  story.Adv().AdvancePage();
  story.world.RunFrames(1);  // held at *Hold, after the save-point page

  story.Saves().SetSaveType(SaveType::SavePoint);
  ASSERT_TRUE(story.Saves().WriteSave(1));
  story.Saves().SetSaveType(SaveType::Anywhere);
  ASSERT_TRUE(story.Saves().WriteSave(2));
  EXPECT_EQ(story.Saves().ReadSave(SaveSlot::Numbered(1)).position, (Position{"Start", 1}));
  EXPECT_EQ(story.Saves().ReadSave(SaveSlot::Numbered(1)).parameters["params"]["Day"], 1);
  EXPECT_EQ(story.Saves().ReadSave(SaveSlot::Numbered(2)).position, (Position{"Hold", 0}));
  EXPECT_EQ(story.Saves().ReadSave(SaveSlot::Numbered(2)).parameters["params"]["Day"], 2);
}

TEST(SaveTest, CaptureTextureIsStoredWithTheSave) {
  Story story(kStoryData / "engine");
  story.Adv().StartGame();
  story.world.RunFrames(1);
  auto capture = std::make_shared<engine::Texture>(4, 2);
  capture->SetPixel(1, 1, engine::Color{1, 0, 0, 1});
  story.Saves().SetCaptureTexture(capture);
  ASSERT_TRUE(story.Saves().WriteSave(5));
  // Clearing the capture affects later saves alone: slot 6 gets no thumbnail, while slot 5 keeps
  // the one already written.
  story.Saves().ClearCaptureTexture();
  EXPECT_EQ(story.Saves().CaptureTexture(), nullptr);
  ASSERT_TRUE(story.Saves().WriteSave(6));

  const SaveData with = story.Saves().ReadSave(SaveSlot::Numbered(5));
  ASSERT_NE(with.thumbnail, nullptr);
  EXPECT_EQ(with.thumbnail->Width(), 4);
  EXPECT_EQ(with.thumbnail->GetPixel(1, 1).r, 1.0f);
  EXPECT_EQ(story.Saves().ReadSave(SaveSlot::Numbered(6)).thumbnail, nullptr);
}

// Slots run from 1 to kDefaultSlotCount, both included. The range is tested after StartGame, so
// those refusals cannot come from the lack of a playing scenario.
TEST(SaveTest, NothingIsWrittenWithoutAPlayingScenarioOrForASlotOutOfRange) {
  Story story(kStoryData / "engine");
  EXPECT_FALSE(story.Saves().WriteSave(1));
  EXPECT_TRUE(story.world.Logged("no scenario is playing"));
  story.Adv().StartGame();
  story.world.RunFrames(1);
  EXPECT_FALSE(story.Saves().WriteSave(0));
  EXPECT_FALSE(story.Saves().WriteSave(SaveManager::kDefaultSlotCount + 1));
  EXPECT_TRUE(story.Saves().WriteSave(SaveManager::kDefaultSlotCount));
  EXPECT_FALSE(std::filesystem::exists(story.world.DataDir() / "save_0.json"));
}

}  // namespace
}  // namespace story::testing
