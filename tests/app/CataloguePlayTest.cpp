// The catalogues as the text front ends show them: the transcript lines and the keys of
// terminal play, on the game's own content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CataloguePlay.h"
#include "app/Host.h"
#include "app/StoryTranscript.h"
#include "characters/CostumeCatalogue.h"
#include "dialogs/DialogButton.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Fields.h"
#include "story/AdvEngineComponent.h"
#include "HostedGame.h"

namespace {

// Key() returns what a key press prints at once, while changes in the panels are read separately
// through Lines(), so the tests below check both. The frames run inside the helpers, which lets a
// test look at the game state right after a call.
class CataloguePlayTest : public testing_support::HostedGame {
 protected:
  CataloguePlayTest() = default;
  explicit CataloguePlayTest(const std::function<void(const std::filesystem::path&)>& edit) : HostedGame(edit) {}
  // A key of terminal play, then the frames it needs; what it printed.
  std::string Key(char key) {
    std::ostringstream out;
    // The callback stores each recorded tap in `recorded`. The press is expected to be taken, so a
    // test of a key that belongs to a dialog or the story calls CataloguePlay::Key itself.
    EXPECT_TRUE(app::CataloguePlay::Key(host->Engine(), key, out, [this](const std::string& c) { recorded.push_back(c); }))
        << key;
    Frames(3);
    return out.str();
  }
  void AnswerYes() {
    auto* dialog = const_cast<DialogTranscript*>(DialogTranscript::NewestOpen(host->Engine()));
    auto* component = dynamic_cast<engine::Component*>(dialog);
    // The cast gives null both when no dialog is open and when the open one is not a component.
    // This assertion leaves only AnswerYes, and the calling test goes on.
    ASSERT_NE(component, nullptr);
    dynamic_cast<DialogButton*>(engine::GetFieldTarget(*component, "_btnYes"))->Button()->Click();
    Frames(3);
  }
};

TEST_F(CataloguePlayTest, KeysBuyAndViewWhileTheTranscriptFollows) {
  const std::string tables = Key('c');
  EXPECT_NE(tables.find("costumes (not released yet):\n  1) 夏日连衣裙 [7月20日] 100金币 locked\n"), std::string::npos)
      << tables;
  EXPECT_NE(tables.find("database (not released yet):\n  1) 初次相遇 500金币 locked\n"), std::string::npos) << tables;

  // Exactly the price of entry 2, so the purchase below must leave 300 - 300 = 0.
  story::AdvEngineComponent::Find()->Params().SetInt("Money", 300);
  host->Engine().FindComponentOfType<Scripts::UI::CostumeMenuPanel>(engine::Inactive::Include)->Open();
  Frames(3);
  // The result is dropped on purpose: the lines of the opening list are taken here, so that
  // `changed` below tells what the purchase did.
  Lines();
  EXPECT_NE(Key('c').find("  7月20日: 1) 夏日连衣裙 100金币 locked, 2) 浴衣 300金币 locked\n"), std::string::npos);

  // Digits count from 1 and items from 0, so key 2 taps CostumeItem#1. It is still locked, so the
  // tap asks for a Yes before it buys.
  Key('2');
  ASSERT_EQ(recorded.back(), "tap CostumeItem#1._buttonGet");
  AnswerYes();
  EXPECT_EQ(story::AdvEngineComponent::Find()->Params().GetInt("Money"), 0);
  const std::string changed = Lines();
  EXPECT_NE(changed.find("costume list: 7月20日: 1) 夏日连衣裙 100金币 locked, 2) 浴衣 unlocked\n"), std::string::npos)
      << changed;
  EXPECT_EQ(changed.find("7月28日"), std::string::npos) << "only the changed group is told again";
  ASSERT_NE(DialogTranscript::NewestOpen(host->Engine()), nullptr);
  EXPECT_NE(DialogTranscript::NewestOpen(host->Engine())->DescribeForTranscript().find("浴衣解禁了。"), std::string::npos);
  std::ostringstream blocked;
  EXPECT_FALSE(app::CataloguePlay::Key(host->Engine(), '2', blocked, nullptr)) << "the dialog takes the keys";
  AnswerYes();

  // The same key now views instead of buying, since entry 2 is unlocked: the list closes and the
  // detail opens.
  Key('2');
  const std::string detail = Lines();
  EXPECT_NE(detail.find("costume list closed\n"), std::string::npos) << detail;
  EXPECT_NE(detail.find("costume detail: 浴衣 (祭典服, 7月20日): 绣着朝颜花的浴衣，夏日祭典的必备之选。 "
                        "[picture Catalog/costume_yukata]\n"),
            std::string::npos)
      << detail;
  std::ostringstream nothing;
  // The key counts as taken although there is no button to press, unlike 'x' below, which returns
  // false.
  EXPECT_TRUE(app::CataloguePlay::Key(host->Engine(), '<', nothing, nullptr));
  EXPECT_EQ(nothing.str(), "(that button is not there now)\n") << "the only unlocked costume of its group";

  Key('k');
  const std::string back = Lines();
  EXPECT_NE(back.find("costume detail closed\ncostume list opened\n"), std::string::npos) << back;
  std::ostringstream story;
  EXPECT_FALSE(app::CataloguePlay::Key(host->Engine(), 'x', story, nullptr)) << "other keys stay the story's";
}

// A list longer than nine entries: ] and [ move the digit keys over the next and previous nine.
class LongCataloguePlayTest : public CataloguePlayTest {
 protected:
  LongCataloguePlayTest()
      : CataloguePlayTest([](const std::filesystem::path& content) {
          // Opened for appending, so the rows already there stay and the table must end in a
          // newline. Rows 6 to 12 bring the list to twelve entries.
          std::ofstream table(content / "params/tables/CostumeTbl.tsv", std::ios::app);
          for (int i = 6; i <= 12; ++i)
            table << i << "\t衣装" << i << "\t日常服\t\t9月1日\tCatalog/costume_summer_dress\t100\tfalse\n";
        }) {}
};

TEST_F(LongCataloguePlayTest, TheDigitsReachEveryEntryNineAtATime) {
  host->Engine().FindComponentOfType<Scripts::UI::CostumeMenuPanel>(engine::Inactive::Include)->Open();
  Frames(3);
  EXPECT_EQ(Key('['), "(keys 1-9 pick entries 1-9)\n") << "no nine before the first";
  EXPECT_EQ(Key(']'), "(keys 1-3 pick entries 10-12)\n");
  EXPECT_EQ(Key(']'), "(keys 1-3 pick entries 10-12)\n") << "no nine after the last";
  EXPECT_EQ(Key('4'), "(there is no entry 13; 1-12)\n");
  // The digits now start after the first nine, so key 3 means entry 9 + 3 = 12, which is item 11
  // counted from 0.
  Key('3');
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back(), "tap CostumeItem#11._buttonGet") << "the twelfth entry";
}

}  // namespace
