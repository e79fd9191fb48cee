// Edits a writer saves while the game runs: read again within a second, the story staying at its
// place; refused, with the reason, when they bring a new error.
#include "app/HotReload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScene =
    "Command\tArg1\tText\n"
    "*Start\n"
    "\tA\tfirst page\n"
    "\tA\tsecond page\n"
    "\tA\tthird page\n"
    "End\n";

// Keeps a copy of each report in the order they arrive, so a test can look at them by index and
// tell from the count that nothing more was reported.
struct RecordingView : app::HotReloadView {
  void ShowReload(const app::HotReloadReport& report) override { reports.push_back(report); }
  std::vector<app::HotReloadReport> reports;
};

// The stream is a temporary, closed at the end of the statement, so the whole text is in the file
// before the caller goes on. Binary mode keeps the line ends as given.
void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Changes the first match only. The text must contain it: otherwise find gives npos and
// std::string::replace throws out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The game on a copy of its content whose story is one short scene, read at its second page.
class HotReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = scratch_.DataDir() / "content";
    fs::copy(SN_DEFAULT_CONTENT, content_, fs::copy_options::recursive);
    // The game's own scenario files go, so that labels, pages and errors come from the test's
    // files alone. Parameter sheets and the other content stay, as the sheet tests edit them.
    for (const auto& entry : fs::directory_iterator(content_ / "scenario"))
      if (entry.path().extension() == ".tsv") fs::remove(entry.path());
    Write(ScenarioFile(), kScene);
    app::HostOptions options;
    options.content = content_;
    options.data = scratch_.DataDir() / "data";
    options.time = app::TimeSource::Virtual;
    host_ = std::make_unique<app::Host>(options);
    host_->Start();
    reload_ = std::make_unique<app::HotReload>(host_->Engine(), view_);
    // Story() is null until the component exists, so it is tested before its loading state. The
    // limit of 600 frames turns a boot that hangs into a failed assertion instead of an endless
    // loop.
    for (int i = 0; i < 600 && (!Story() || Story()->IsLoadingBootData()); ++i) host_->Step();
    ASSERT_TRUE(Story() && !Story()->IsLoadingBootData());
    Story()->StartAtLabel("Start");
    Frames(2);
    NextPage();
    ASSERT_EQ(Page(), "second page");
    Frames(30);  // the reloader has taken its first look
  }
  void TearDown() override {
    // The reloader was built on the host's engine, so it goes before the host shuts down.
    reload_.reset();
    host_->Shutdown();
  }

  story::AdvEngineComponent* Story() { return story::AdvEngineComponent::Find(); }
  std::string Page() {
    const story::TextPage* page = Story()->CurrentPage();
    return page ? page->text : std::string("(none)");
  }
  fs::path ScenarioFile() const { return content_ / "scenario" / "10_scene.tsv"; }
  // Reveals the page and goes on to the next.
  void NextPage() {
    Story()->AdvancePage();
    Story()->AdvancePage();
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host_->Step();
  }
  // Runs up to a second of frames until the view has been told `reports` times.
  void WaitForReports(size_t reports) {
    // Stops as soon as the count is reached, after at most 60 frames. The check is for equality,
    // so a report too many fails as well as one too few. A failed ASSERT here returns from this
    // helper, not from the calling test.
    for (int i = 0; i < 60 && view_.reports.size() < reports; ++i) host_->Step();
    ASSERT_EQ(view_.reports.size(), reports) << "no reload within a second";
  }

  testing_support::TestWorld scratch_;
  fs::path content_;
  std::unique_ptr<app::Host> host_;
  RecordingView view_;
  std::unique_ptr<app::HotReload> reload_;
};

// The added row moves the reader's page from *Start + 1 to *Start + 2. The page on screen must
// stay the same while its position follows the new file, and the reworded page must show up when
// the story gets there.
TEST_F(HotReloadTest, AnEditedSceneIsReadAgainAndTheStoryStaysAtItsRow) {
  // A row added above the reader's, and the page after it reworded.
  Write(ScenarioFile(), Replace(Replace(kScene, "third page", "third page, reworded"), "\tA\tfirst page\n",
                                "\tA\tfirst page\n\tA\tan added page\n"));
  WaitForReports(1);
  const auto& report = view_.reports[0];
  EXPECT_TRUE(report.result.applied);
  EXPECT_EQ(report.files, std::vector<std::string>{"scenario/10_scene.tsv"});
  EXPECT_EQ(report.position, "*Start + 2");
  EXPECT_EQ(Page(), "second page");
  EXPECT_EQ(app::DescribeReload(report, content_),
            std::vector<std::string>{"(reloaded scenario/10_scene.tsv; the story goes on at *Start + 2)"});
  NextPage();
  EXPECT_EQ(Page(), "third page, reworded");

  // Nothing changed since: no more reloads.
  Frames(120);
  EXPECT_EQ(view_.reports.size(), 1u);
}

TEST_F(HotReloadTest, AFileIsReadOnlyOnceItHasStoppedChanging) {
  // As an editor that writes a file in two goes: first cut short, then whole.
  Write(ScenarioFile(), "Command\tArg1\tText\n*Start\n");
  // No frame runs between these calls, so Poll alone decides when the file is looked at. The first
  // look finds the cut file, the second finds it different again, and the third finds it unchanged
  // and reads it. Reading at the first look would have refused the file, as it has no pages.
  reload_->Poll();
  Write(ScenarioFile(), Replace(kScene, "third page", "third page, saved whole"));
  reload_->Poll();
  EXPECT_TRUE(view_.reports.empty());
  reload_->Poll();
  ASSERT_EQ(view_.reports.size(), 1u);
  EXPECT_TRUE(view_.reports[0].result.applied);
  Frames(2);
  EXPECT_EQ(Page(), "second page");
  NextPage();
  EXPECT_EQ(Page(), "third page, saved whole");
}

TEST_F(HotReloadTest, NewContentWithANewErrorIsRefusedAndTheOldOneStaysInUse) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // as the screen shows it
  };
  const Case cases[] = {
      {"a misspelt command", Replace(kScene, "End\n", "ShowAnimaton\tAnimHeart\nEnd\n"),
       "  scenario/10_scene.tsv:6:1: error: unknown command 'ShowAnimaton'; row skipped (did you mean ShowAnimation?)"},
      {"the label the story is at removed", Replace(kScene, "*Start\n", ""),
       "  scenario/10_scene.tsv:2: error: the story is at '*Start', a label the new files do not have"},
  };
  size_t reports = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The page's text alone could not tell a page left alone from the same page shown a second
    // time; its id can.
    const uint64_t page = Story()->Player().LastPageId();
    Write(ScenarioFile(), c.text);
    // Reports add up over the cases, so the count goes up before the wait: the first case waits
    // for one report, the second for two.
    WaitForReports(++reports);
    const auto& report = view_.reports.back();
    EXPECT_FALSE(report.result.applied);
    const auto lines = app::DescribeReload(report, content_);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "(not reloaded: scenario/10_scene.tsv has 1 new error; the old scenario stays in use)");
    EXPECT_EQ(lines[1], c.error);
    // The page on screen was not shown again.
    EXPECT_EQ(Story()->Player().LastPageId(), page);
    EXPECT_EQ(Page(), "second page");
  }
  // Mended, it is taken.
  Write(ScenarioFile(), Replace(kScene, "third page", "third page, mended"));
  WaitForReports(++reports);
  EXPECT_TRUE(view_.reports.back().result.applied);
  NextPage();
  EXPECT_EQ(Page(), "third page, mended");
}

TEST_F(HotReloadTest, AnEditedSheetKeepsTheValuesTheGameHoldsAndRefusesANewError) {
  story::ParameterStore& params = Story()->Params();
  // A value set while playing, which the reload of the sheet must not put back to its default.
  ASSERT_TRUE(params.SetInt("Sorena_Love", 7));
  const fs::path sheet = content_ / "params" / "Params.tsv";
  const std::string original = Read(sheet);

  // The row is added to the end of the sheet's text, which has to end in a line break for the row
  // to stand on its own. Its third column is the default that Mood takes on as a new parameter.
  Write(sheet, original + "Mood\tint\t3\tsave\tadded while playing\n");
  WaitForReports(1);  // the rows built again over it need no report of their own
  EXPECT_EQ(view_.reports[0].part, app::HotReloadReport::Part::Sheet);
  EXPECT_TRUE(view_.reports[0].result.applied);
  EXPECT_EQ(app::DescribeReload(view_.reports[0], content_),
            std::vector<std::string>{"(reloaded params/Params.tsv; the story goes on at *Start + 1)"});
  EXPECT_EQ(params.GetInt("Mood"), 3);
  EXPECT_EQ(params.GetInt("Sorena_Love"), 7);
  EXPECT_EQ(Page(), "second page");

  // Starts from the original text again, so the good Mood row is replaced by the bad one instead
  // of being followed by it. The refused sheet must leave the 3 from the last good one in place.
  Write(sheet, original + "Mood\tint\tmany\tsave\ta bad default\n");
  WaitForReports(2);
  const auto& refused = view_.reports[1];
  EXPECT_FALSE(refused.result.applied);
  ASSERT_EQ(refused.result.newErrors.size(), 1u);
  EXPECT_NE(refused.result.newErrors[0].message.find("bad integer 'many'"), std::string::npos);
  EXPECT_EQ(params.GetInt("Mood"), 3);
  EXPECT_EQ(params.GetInt("Sorena_Love"), 7);
}

TEST_F(HotReloadTest, RowsTheNewSheetBreaksKeepTheirOldBuild) {
  // This file needs the dialog's row in DialogTbl, and it loads without error while that row
  // exists. The story itself stays in the other scene.
  Write(content_ / "scenario" / "20_more.tsv", "Command\tArg1\tText\n*More\nShowDialog\tStaminaMax\nEnd\n");
  WaitForReports(1);
  ASSERT_TRUE(view_.reports[0].result.applied);

  const fs::path table = content_ / "params" / "tables" / "DialogTbl.tsv";
  std::string text = Read(table);
  // The tab is part of the search, so a longer name that begins the same way does not match.
  const size_t row = text.find("StaminaMax\t");
  ASSERT_NE(row, std::string::npos);
  // Removes the row with its line break: for a row at 100 whose line break is at 140, that is 41
  // characters.
  text.erase(row, text.find('\n', row) + 1 - row);
  Write(table, text);
  // One edit brings two more reports: first the sheet, which is accepted, then the scenario built
  // again over it, which is refused because its dialog lost its texts.
  WaitForReports(3);
  EXPECT_TRUE(view_.reports[1].result.applied);  // the sheet is taken
  // Column 12 is where the dialog's name begins: ten letters of ShowDialog, a tab, then the name.
  EXPECT_EQ(app::DescribeReload(view_.reports[2], content_),
            (std::vector<std::string>{
                "(not reloaded: the scenario over the new sheet has 1 new error; the old scenario stays in use)",
                "  scenario/20_more.tsv:3:12: error: \"DialogTbl\" has no row 'StaminaMax' for the texts of this "
                "dialog"}));
  EXPECT_EQ(Page(), "second page");
}

TEST_F(HotReloadTest, WhileADialogHoldsTheStoryTheReloadWaitsForItsAnswer) {
  const fs::path file = content_ / "scenario" / "20_ask.tsv";
  // The two labels are where the story goes for either answer. Text is the fifth column here,
  // hence the empty cells before each page's words.
  const std::string ask =
      "Command\tArg1\tArg2\tArg3\tText\n"
      "*Ask\nShowDialog\tGoOut\t*Went\t*Stayed\n"
      "*Went\n\tA\t\t\twent out\nEnd\n"
      "*Stayed\n\tA\t\t\tstayed in\nEnd\n";
  Write(file, ask);
  WaitForReports(1);
  Story()->StartAtLabel("Ask");
  Frames(30);
  const auto dialogs = host_->Engine().FindComponentsByTypeName("Dialog", engine::Inactive::Exclude);
  ASSERT_EQ(dialogs.size(), 1u);

  Write(file, Replace(ask, "went out", "went out together"));
  // The second report only says that the change was seen and is held back; the third is the reload
  // itself.
  WaitForReports(2);
  EXPECT_TRUE(view_.reports[1].waiting);
  EXPECT_EQ(app::DescribeReload(view_.reports[1], content_),
            std::vector<std::string>{
                "(scenario/20_ask.tsv saved; read again once the story goes on from the row that holds it)"});
  // While the dialog is open, the waiting is neither reported again nor ended by time, and the
  // dialog is not opened a second time.
  Frames(120);
  EXPECT_EQ(view_.reports.size(), 2u);
  EXPECT_EQ(host_->Engine().FindComponentsByTypeName("Dialog", engine::Inactive::Exclude).size(), 1u);

  // The button is reached through the dialog's field, and the cast gives null if the field does
  // not hold a component.
  auto* yes = dynamic_cast<engine::Component*>(engine::GetFieldTarget(*dialogs[0], "_btnYes"));
  ASSERT_NE(yes, nullptr);
  // The answer leads to *Went and lets the story leave the row, so the held reload can run. The
  // page then shows the new wording, which proves the answer was carried over into the new rows.
  yes->Owner().GetComponent<engine::Button>()->Click();
  WaitForReports(3);
  EXPECT_TRUE(view_.reports[2].result.applied);
  Frames(2);
  EXPECT_EQ(Page(), "went out together");
  EXPECT_TRUE(host_->Engine().FindComponentsByTypeName("Dialog", engine::Inactive::Exclude).empty());
}

}  // namespace
