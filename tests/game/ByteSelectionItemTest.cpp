// Part-time job offers drawn from "JobTbl" by the stamina they cost.
#include "game/ByteSelectionItem.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/ScreenWorld.h"

namespace game_test {
namespace {

using Scripts::UI::ByteSelectionItem;

struct Job {
  const char* title;
  int money;
  int stamina;
};

class JobOfferTest : public ScreenWorld {
 protected:
  // Gives the content's rows these jobs, in order; the rows left over cost what no item asks.
  void SetJobs(const std::vector<Job>& jobs) {
    const story::ParameterTable* table = Params().GetTable("JobTbl{}");
    ASSERT_NE(table, nullptr);
    // SetJobs stays void because gtest's ASSERT_ macros return from the function they stand in.
    ASSERT_GE(table->Size(), jobs.size());
    size_t i = 0;
    for (const story::ParameterRow& row : *table) {
      const std::string key = "JobTbl[" + std::string(row.Key()) + "].";
      // With three jobs given, rows 0 to 2 take them and row 3 onward gets the filler at cost 99,
      // so no row of the content slips into a draw at cost 1, 2 or 3.
      const Job job = i < jobs.size() ? jobs[i] : Job{"unused", 1, 99};
      Params().SetString(key + "Title", job.title);
      Params().SetInt(key + "Money", job.money);
      Params().SetInt(key + "Stamina", job.stamina);
      ++i;
    }
  }
  // An item of that cost, as a story choice makes it, started.
  ByteSelectionItem* Offer(int stamina) {
    engine::SceneObject* item =
        world.Resources().Instantiate(world.Resources().Load(ScreenTemplatePaths::ByteSelectionItem(stamina)));
    // The frame starts the item, which must happen before a test reads its texts.
    world.RunFrames(1);
    return item ? item->GetComponent<ByteSelectionItem>() : nullptr;
  }
  // The named field must be wired to an engine::Text, since the result of the cast is used
  // directly.
  static std::string Text(ByteSelectionItem& item, const char* field) {
    return dynamic_cast<engine::Text*>(engine::GetFieldTarget(item, field))->GetText();
  }
};

TEST_F(JobOfferTest, AnItemShowsAJobOfItsCostWithItsPay) {
  SetJobs({{"花店助手", 1200, 2}, {"活动会场工作人员", 1500, 3}, {"便利店店员", 500, 1}});
  struct Case {
    int stamina;
    const char* title;
    const char* money;
  };
  // The costs are asked for as 3, 1, 2 while the rows hold 2, 3, 1, so an item that went by row
  // position instead of cost would fail in every round.
  for (const Case c : {Case{3, "活动会场工作人员", "+1,500"}, Case{1, "便利店店员", "+500"}, Case{2, "花店助手", "+1,200"}}) {
    ByteSelectionItem* item = Offer(c.stamina);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->UseStamina(), c.stamina);
    EXPECT_EQ(Text(*item, "_textName"), c.title);
    EXPECT_EQ(Text(*item, "_textMoney"), c.money);
  }
}

TEST_F(JobOfferTest, EachItemDrawsAnewAmongTheJobsOfItsCost) {
  SetJobs({{"家教老师", 1200, 2}, {"摄影棚助理", 1500, 3}, {"花店助手", 1200, 2}});
  std::set<std::string> seen;
  // If both matching jobs are equally likely, the chance that forty draws miss one of them is 2 in
  // 2^40.
  for (int i = 0; i < 40; ++i) {
    ByteSelectionItem* item = Offer(2);
    ASSERT_NE(item, nullptr);
    seen.insert(Text(*item, "_textName"));
  }
  // Comparing the whole set also proves that the job of cost 3 never turns up.
  EXPECT_EQ(seen, (std::set<std::string>{"家教老师", "花店助手"}));
}

TEST_F(JobOfferTest, NoJobOfTheCostLeavesTheItemBlankAndSaysSo) {
  SetJobs({{"便利店店员", 500, 1}});
  ByteSelectionItem* item = Offer(3);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Text(*item, "_textName"), "");
  EXPECT_EQ(Text(*item, "_textMoney"), "");
  EXPECT_TRUE(world.Logged("[ByteSelectionItem]no job in \"JobTbl\" costs 3 stamina"));
}

TEST(JobPay, GroupsOfThreeDigitsAfterAPlus) {
  struct Case {
    int money;
    const char* shown;
  };
  // Zero leaves the plus with no digit behind it, and the comma first appears above 999.
  for (const Case c : {Case{1500, "+1,500"}, Case{999, "+999"}, Case{1000000, "+1,000,000"}, Case{0, "+"}})
    EXPECT_EQ(ByteSelectionItem::MoneyText(c.money), c.shown) << c.money;
}

// The story credits a job's pay by its cost alone, so every job of one cost must pay the same.
TEST_F(JobOfferTest, TheContentsJobsOfOneCostPayTheSame) {
  const story::ParameterTable* table = Params().GetTable("JobTbl{}");
  ASSERT_NE(table, nullptr);
  std::map<int, std::set<int>> pay;
  // Equal pay collapses in the set: two jobs of cost 2 that both pay 1200 leave {1200}, size 1,
  // while a third paying 1300 would make it 2.
  for (const story::ParameterRow& row : *table) pay[row.GetInt("Stamina")].insert(row.GetInt("Money"));
  for (int stamina : ScreenTemplatePaths::ByteSelectionStamina) {
    // Checked before pay[stamina] is used, because operator[] would insert an empty set for a
    // missing cost.
    ASSERT_TRUE(pay.count(stamina)) << "no job costs " << stamina;
    EXPECT_EQ(pay[stamina].size(), 1u) << "jobs of cost " << stamina << " pay differently";
  }
}

}  // namespace
}  // namespace game_test
