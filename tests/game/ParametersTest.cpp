/*
 * Checks the game's small rules on values: date-time text and back, the daily 20:00 window, random
 * picks and store addresses. Most cases pass the inputs in directly, such as the current time, a
 * seeded generator or an AppInfo, so they need no running engine. Where a call takes its clock or
 * platform from the engine, or a test reads the log, a TestWorld is created first and must live
 * through the call. The date-time text links the parts: parameters store it, and ToDate has to
 * read back what ToText writes.
 */
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AppInfo.h"
#include "engine/ContentPaths.h"
#include "engine/DateTime.h"
#include "game/GameConsts.h"
#include "game/MyExtentions.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"
#include "support/TestWorld.h"

namespace {

using engine::DateTime;

DateTime At(int y, int mo, int d, int h, int mi, int s = 0) { return DateTime::FromParts(y, mo, d, h, mi, s); }

// ---------------------------------------------------------------------------------------------
// Date-time text

TEST(DateTimeText, ReadsBackWhatIsWrittenToTheSecond) {
  // The edges of the format: the smallest date, midnight, the last second of a year and a leap
  // day.
  const DateTime moments[] = {DateTime::MinValue(), At(2026, 3, 3, 0, 0, 0), At(2026, 12, 31, 23, 59, 59),
                              At(2028, 2, 29, 12, 0, 1)};
  for (const DateTime& t : moments) {
    EXPECT_EQ(MyExtentions::ToDate(t.ToText()), t) << t.ToText();
  }
  EXPECT_EQ(DateTime::MinValue().ToText(), "0001/01/01 00:00:00");
  // Fractions of a second are not kept.
  const DateTime withMillis = At(2026, 5, 6, 7, 8, 9).AddMilliseconds(750);
  // The fraction is cut, not rounded: 07:08:09.750 reads back as 07:08:09, not 07:08:10.
  EXPECT_EQ(MyExtentions::ToDate(withMillis.ToText()), At(2026, 5, 6, 7, 8, 9));
}

TEST(DateTimeText, UnreadableTextThrowsToTheCaller) {
  // The format is strict. Missing zero padding, other separators, a day the month lacks, hour 24,
  // a space at either end and a date without a time are all rejected.
  const char* bad[] = {"", "abc", "2026/1/1 00:00:00", "2026-01-01 00:00:00", "2026/02/30 10:00:00",
                       "2026/01/01 24:00:00", " 2026/01/01 00:00:00", "2026/01/01 00:00:00 ", "2026/01/01"};
  for (const char* text : bad) {
    EXPECT_THROW(MyExtentions::ToDate(text), DateTimeTextError) << "'" << text << "'";
  }
  try {
    MyExtentions::ToDate("tomorrow");
    // Reached when nothing was thrown. The handler takes std::exception, so the error must derive
    // from it, and its message must quote the text that could not be read.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("tomorrow"), std::string::npos);
  }
}

// The game's own sheet gives every date-time parameter a default ToDate can read.
TEST(DateTimeText, EveryDateTimeDefaultOfTheSheetIsReadable) {
  story::ParameterStore store;
  const auto report = story::ParameterSheet::Load(SN_DEFAULT_CONTENT, store);
  ASSERT_TRUE(report.Ok());
  for (const char* key : {"StaminaTime", "StaminaRecoverVideoTime", "LoginBonusDateTime", "SimpleGameDateTime"}) {
    ASSERT_TRUE(store.IsDefined(key)) << key;
    // The default is the smallest date, which means the parameter reads as a valid time long past
    // and needs no special case for "not set".
    EXPECT_EQ(MyExtentions::ToDate(store.GetString(key)), DateTime::MinValue()) << key;
  }
}

// ---------------------------------------------------------------------------------------------
// IsTodayAnySimpleGamePlayed

TEST(IsTodayAnySimpleGamePlayed, FollowsTheWindowFromEightPmToEightPm) {
  // The result is true when the date lies outside the window, and false when it lies inside. The
  // window runs from 20:00 on the day before now to 20:00 on the day of now. For 10 June 10:00
  // that is 9 June 20:00 to 10 June 20:00, so 9 June 21:00 gives false and 9 June 19:00 gives
  // true.
  struct Case {
    DateTime now;
    DateTime date;
    bool expected;
  };
  // The window depends on the calendar day of now and does not move on at 20:00: at 23:59:59 on 10
  // June, a date at noon that day is still inside. On the first day of year 1 the start cannot go
  // back a day, yet 09:00 must count as inside.
  const Case cases[] = {
      {At(2026, 6, 10, 10, 0), At(2026, 6, 9, 21, 0), false},   // last evening, inside
      {At(2026, 6, 10, 10, 0), At(2026, 6, 9, 19, 0), true},    // before the window
      {At(2026, 6, 10, 21, 0), At(2026, 6, 10, 20, 30), true},  // after 20:00 the window has ended
      {At(2026, 6, 10, 23, 59, 59), At(2026, 6, 10, 12, 0), false},
      {At(2026, 6, 10, 10, 0), At(2026, 6, 9, 20, 0), true},    // both ends excluded
      {At(2026, 6, 10, 10, 0), At(2026, 6, 10, 20, 0), true},
      {At(2026, 6, 10, 10, 0), At(2026, 6, 10, 19, 59, 59), false},
      {At(2026, 6, 10, 0, 0), At(2026, 6, 9, 20, 0, 1), false},
      {At(2026, 6, 10, 10, 0), DateTime::MinValue(), true},
      {At(2026, 6, 10, 21, 0), DateTime::MinValue(), true},
      {At(2026, 1, 1, 10, 0), At(2025, 12, 31, 22, 0), false},  // across the year
      {At(1, 1, 1, 10, 0), At(1, 1, 1, 9, 0), false},           // the first day has no yesterday
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MyExtentions::IsTodayAnySimpleGamePlayed(c.date, c.now), c.expected)
        << "now " << c.now.ToText() << ", date " << c.date.ToText();
  }
}

TEST(IsTodayAnySimpleGamePlayed, LogsTheWindowAndReadsTheEngineClock) {
  testing_support::TestWorld world;
  world.Clock().Set(At(2026, 6, 10, 10, 0));
  // Without a second argument the current time comes from the engine clock. The log line gives the
  // start, the date and the end, in that order.
  EXPECT_FALSE(MyExtentions::IsTodayAnySimpleGamePlayed(At(2026, 6, 9, 21, 0)));
  EXPECT_TRUE(world.Logged("2026/06/09 20:00:00 : 2026/06/09 21:00:00 : 2026/06/10 20:00:00"));

  world.Clock().Set(At(2026, 6, 11, 10, 0));
  // One day later the window starts on 10 June at 20:00, so the same date has dropped out of it
  // and the result turns true.
  EXPECT_TRUE(MyExtentions::IsTodayAnySimpleGamePlayed(At(2026, 6, 9, 21, 0)));
}

// ---------------------------------------------------------------------------------------------
// RandomGet

TEST(RandomGet, EmptyGivesNoneAndOneElementAlwaysThatElement) {
  std::mt19937_64 random(7);
  const std::vector<int> empty;
  EXPECT_FALSE(MyExtentions::RandomGet(empty, random).has_value());
  // The overload without a generator must handle an empty container as well.
  EXPECT_FALSE(MyExtentions::RandomGet(empty).has_value());

  const std::vector<int> one{42};
  // The result is an optional, and an empty one never equals 42, so this checks both that there is
  // a pick and its value.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(MyExtentions::RandomGet(one, random), 42);

  // The table has a column but no rows yet, which counts as empty; a row is added below.
  story::ParameterTable table("TipsTbl", {{"Title", story::ValueType::String}});
  EXPECT_FALSE(MyExtentions::RandomGet(table, random).has_value());
  ASSERT_TRUE(table.AddRow("Tips001", {story::Value("体力")}));
  const auto row = MyExtentions::RandomGet(table, random);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->Key(), "Tips001");
  EXPECT_EQ(row->GetString("Title"), "体力");
}

TEST(RandomGet, EveryElementHasTheSameChanceOnEachDraw) {
  std::mt19937_64 random(20260101);
  const std::map<std::string, int> pairs{{"a", 1}, {"b", 2}, {"c", 3}};
  std::map<std::string, int> counts;
  // Even counts alone would also pass for a picker that goes round a, b, c in turn: 2000 each, but
  // no repeats. Independent draws repeat in about a third of 5999 steps, close to 2000.
  int repeats = 0;
  std::string previous;
  // Each key is expected 2000 times with a standard deviation of about 37, so the bounds of 1800
  // and 2200 leave more than five deviations on either side.
  constexpr int kDraws = 6000;
  for (int i = 0; i < kDraws; ++i) {
    const auto picked = MyExtentions::RandomGet(pairs, random);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(pairs.at(picked->first), picked->second);
    ++counts[picked->first];
    if (picked->first == previous) ++repeats;
    previous = picked->first;
  }
  // A key that was never drawn would be absent from counts, and the loop below would skip it, so
  // the number of keys is checked first.
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [key, count] : counts) {
    EXPECT_GT(count, 1800) << key;
    EXPECT_LT(count, 2200) << key;
  }
  // Independent draws repeat the previous pick about a third of the time.
  EXPECT_GT(repeats, 1700);
  EXPECT_LT(repeats, 2300);
}

// ---------------------------------------------------------------------------------------------
// GameConsts

TEST(GameConsts, StoreAddressesFollowThePlatform) {
  const StoreSettings settings{"1580451234", "https://publisher.example/page"};
  struct Case {
    engine::RuntimePlatform platform;
    StoreSettings settings;
    std::string expected;
  };
  // Android builds its address from the package identifier, and the iPhone from the store id. With
  // an empty store id the iPhone falls back to the publisher's page, which Desktop and Editor use
  // even when there is an id.
  const Case cases[] = {
      {engine::RuntimePlatform::Android, settings, "market://details?id=com.example.game"},
      {engine::RuntimePlatform::IPhonePlayer, settings, "https://apps.apple.com/app/id1580451234"},
      {engine::RuntimePlatform::IPhonePlayer, StoreSettings{"", "https://publisher.example/page"},
       "https://publisher.example/page"},
      {engine::RuntimePlatform::Desktop, settings, "https://publisher.example/page"},
      {engine::RuntimePlatform::Editor, settings, "https://publisher.example/page"},
  };
  for (const Case& c : cases) {
    engine::AppInfo app;
    app.platform = c.platform;
    app.packageIdentifier = "com.example.game";
    const auto values = GameConsts::Compute(app, c.settings);
    EXPECT_EQ(values.bundleId, "com.example.game");
    EXPECT_EQ(values.gameInfoUrl, c.expected) << engine::RuntimePlatformName(c.platform);
    EXPECT_EQ(values.gameReviewUrl, c.expected) << engine::RuntimePlatformName(c.platform);
  }
}

TEST(GameConsts, SettingsComeFromTheContentFolder) {
  const engine::ContentRoot content(SN_DEFAULT_CONTENT);
  const auto settings = StoreSettings::Load(&content);
  EXPECT_FALSE(settings.appStoreId.empty());
  EXPECT_EQ(settings.publisherWebPage.rfind("https://", 0), 0u);

  testing_support::TestWorld world;
  const auto dir = world.DataDir() / "content";
  std::filesystem::create_directories(dir / "settings");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before Load reads it.
  std::ofstream(dir / "settings" / "store.json") << "{ not json";
  const engine::ContentRoot broken(dir);
  // Broken JSON does not throw: both fields come back empty and the log names the file.
  const auto empty = StoreSettings::Load(&broken);
  EXPECT_TRUE(empty.appStoreId.empty());
  EXPECT_TRUE(empty.publisherWebPage.empty());
  EXPECT_TRUE(world.Logged("settings/store.json is not a JSON object"));
}

TEST(GameConsts, ClassValuesComeFromThePlatform) {
  // These calls take no arguments and read the platform from the engine, so the world has to exist
  // first.
  testing_support::TestWorld world;  // an Android device with the game's package identifier
  EXPECT_EQ(GameConsts::BUNDLE_ID(), world.App().packageIdentifier);
  EXPECT_EQ(GameConsts::GAME_INFO_URL(), "market://details?id=" + world.App().packageIdentifier);
  EXPECT_EQ(GameConsts::GAME_REVIEW_URL(), GameConsts::GAME_INFO_URL());
}

}  // namespace
