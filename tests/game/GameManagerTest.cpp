/*
 * Exercises the component that regenerates stamina, shows its countdown, plans notifications and
 * publishes money and weekday. A test writes values into the parameter store and moves a simulated
 * clock; a poll then reads them, may write corrected ones back, publishes through static
 * properties and calls the notification service. ClockScene ties these together and records what
 * comes out, in order. Start has to run before Tick, and values set before Start play the part of
 * the stored game. The stamina expectations rest on a cap of 6 and one point per 30 minutes.
 */
#include "game/GameManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Notifications.h"
#include "story/AdvEngine.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"
#include "support/TestWorld.h"

namespace Others {
namespace {

using engine::DateTime;
using engine::TimeSpan;

// In "StaminaTime" this minimum date-time means that no interval is running, as is expected once
// stamina is full.
const std::string kMin = "0001/01/01 00:00:00";

// Every call in one line, so a test compares whole sequences.
class NotificationLog : public engine::INotifications {
 public:
  void Schedule(int id, std::string_view title, std::string_view text, double delaySeconds) override {
    calls.push_back(fmt::format("schedule {} {} {} {}", id, title, text, delaySeconds));
  }
  void Cancel(int id) override { calls.push_back(fmt::format("cancel {}", id)); }
  // Hands over the calls and leaves the log empty, so each comparison covers only what happened
  // since the previous Take.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

// The delay is the number of missing points times 30 minutes, given in seconds; the part of the
// interval already gone is not subtracted. Stamina 4 of 6 gives 2 x 30 = 60 minutes, so 3600, even
// ten minutes into an interval.
std::string Stamina100(double minutes) {
  return fmt::format("schedule 100 体力恢复 体力全恢复了！ {}", minutes * 60);
}

// The clock in a scene with the game's own parameter sheet. Ticks are run by hand (Tick) unless a
// test steps frames, so each case sees exactly the polls it names.
struct ClockScene {
  ClockScene() {
    // The sheet is loaded first, so whatever a test sets afterwards replaces the sheet's value.
    EXPECT_TRUE(story::ParameterSheet::Load(SN_DEFAULT_CONTENT, params_).Ok());
    world_.Engine().Services().notifications = &notes_;
  }

  GameManager& Start() {
    gm_ = testing_support::Spawn<GameManager>(world_.Engine(), "GameManager");
    // The view is built anew at each call and reads loading_ through this, so a test can change
    // the flag while the scene runs.
    gm_->SetScenarioEngineFinder([this] {
      return GameManager::ScenarioEngineView{&params_, &adv_.Player(), loading_};
    });
    // Subscribed before the first poll, so the recordings open with the values from before it: -1
    // for stamina, "MAX" for the timer and an empty weekday.
    Own(GameManager::StaminaProperty().Subscribe([this](const int& v) { stamina_.push_back(v); }));
    Own(GameManager::StaminaTimerProperty().Subscribe([this](const std::string& v) { timer_.push_back(v); }));
    Own(GameManager::WeeklyProperty().Subscribe([this](const std::string& v) { weekly_.push_back(v); }));
    // A step of zero seconds starts the component without moving time, so no poll has happened
    // when Start returns.
    world_.Engine().Step(0);  // start call: the streams are set up
    return *gm_;
  }
  void Own(engine::Subscription s) { subs_.push_back(std::move(s)); }
  // Polls directly, without waiting for the beat that running frames would bring. It needs the gm_
  // that Start sets.
  void Tick() { gm_->Poll(); }
  DateTime Now() { return world_.Clock().Now(); }
  std::string Ago(TimeSpan span) { return (Now() - span).ToText(); }

  testing_support::TestWorld world_;
  story::ParameterStore params_;
  // Built from params_, so it has to stay declared after it.
  story::AdvEngine adv_{params_};
  NotificationLog notes_;
  bool loading_ = false;
  GameManager* gm_ = nullptr;
  std::vector<engine::Subscription> subs_;
  std::vector<int> stamina_;
  std::vector<std::string> timer_;
  std::vector<std::string> weekly_;
};

// Gives each TEST_F one scene whose members it can use directly; the tables of cases below make a
// ClockScene per case instead.
class GameManagerTest : public ::testing::Test, protected ClockScene {};

TEST_F(GameManagerTest, ValuesBeforeTheFirstPollAndAfterIt) {
  params_.SetInt("Money", 1234);
  Start();
  EXPECT_EQ(GameManager::MoneyProperty().Value(), -1);
  EXPECT_EQ(GameManager::StaminaProperty().Value(), -1);
  EXPECT_EQ(GameManager::StaminaTimerProperty().Value(), "MAX");
  EXPECT_EQ(GameManager::WeeklyProperty().Value(), "");
  Tick();
  EXPECT_EQ(GameManager::MoneyProperty().Value(), 1234);
  // Only Money was set here, so the stamina and the weekday rest on the sheet's own rows.
  EXPECT_EQ(GameManager::StaminaProperty().Value(), 6);
  EXPECT_EQ(GameManager::WeeklyProperty().Value(), "SUN");
}

// Stamina and "StaminaTime" at start, through the first two ticks one second apart.
TEST(GameManagerStamina, StaminaAndItsTimeThroughTheFirstTicks) {
  // The fields ending in 1 hold the state after the first tick, those ending in 2 the state after
  // the second. "same" in time1 compares with the stored start, but in time2 with the time left by
  // the first tick.
  struct Case {
    const char* name;
    int stamina;
    std::optional<TimeSpan> startedAgo;  // nothing: the minimum date-time
    int stamina1;
    const char* time1;  // "min", "now" or "same"
    std::vector<int> published;
    std::vector<std::string> timer;
    std::vector<std::string> notes;
    int stamina2;
    const char* time2;
  };
  const auto min = [](double m) { return TimeSpan::FromMinutes(m); };
  // Whole intervals are paid out and the rest is dropped. From 3, 95 minutes hold three intervals
  // and reach exactly 6: the time becomes now, and only the next tick, finding the bar full,
  // clears it. From 5, 61 minutes hold two, and 7 is over the cap, so the value becomes 6 and the
  // time is cleared in the same tick. From 2, 45 minutes give one point; the 15 left over are lost
  // and the countdown begins again at 30:00.
  const Case cases[] = {
      {"3, 95 minutes ago: catch up to exactly 6", 3, min(95), 6, "now", {-1, 3, 6}, {"MAX", "还差30:00"},
       {"cancel 100", Stamina100(90), "cancel 100"}, 6, "min"},
      {"5, 61 minutes ago: 7 is over the cap", 5, min(61), 6, "min", {-1, 5, 6}, {"MAX"},
       {"cancel 100", Stamina100(30), "cancel 100"}, 6, "min"},
      {"2, 45 minutes ago: progress beyond the interval is lost", 2, min(45), 3, "now", {-1, 2, 3},
       {"MAX", "还差30:00", "还差29:59"}, {"cancel 100", Stamina100(120), "cancel 100", Stamina100(90)}, 3, "same"},
      {"0, 7 hours ago", 0, min(420), 6, "min", {-1, 0, 6}, {"MAX"},
       {"cancel 100", Stamina100(180), "cancel 100"}, 6, "min"},
      {"4, 10 minutes ago: just counts down", 4, min(10), 4, "same", {-1, 4}, {"MAX", "还差20:00", "还差19:59"},
       {"cancel 100", Stamina100(60)}, 4, "same"},
      {"full with no time", 6, std::nullopt, 6, "min", {-1, 6}, {"MAX"}, {"cancel 100"}, 6, "min"},
      {"9 from a scenario row: published, then written back", 9, std::nullopt, 6, "min", {-1, 9, 6}, {"MAX"},
       {"cancel 100", "cancel 100"}, 6, "min"},
      {"full but a time left running: cleared", 6, min(10), 6, "min", {-1, 6}, {"MAX"}, {"cancel 100"}, 6, "min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockScene fresh;  // each case starts a new game
    fresh.params_.SetInt("Stamina", c.stamina);
    fresh.params_.SetString("StaminaTime", c.startedAgo ? fresh.Ago(*c.startedAgo) : kMin);
    const std::string before = fresh.params_.GetString("StaminaTime");
    fresh.Start();
    const auto expectTime = [&](const char* want) {
      const std::string is = fresh.params_.GetString("StaminaTime");
      if (std::string(want) == "min") EXPECT_EQ(is, kMin);
      else if (std::string(want) == "now") EXPECT_EQ(is, fresh.Now().ToText());
      else EXPECT_EQ(is, before);
    };

    fresh.Tick();
    EXPECT_EQ(fresh.params_.GetInt("Stamina"), c.stamina1);
    expectTime(c.time1);
    const std::string afterFirst = fresh.params_.GetString("StaminaTime");
    // One second is too short to earn a point but enough to move the countdown by one step, as
    // from 30:00 to 29:59.
    fresh.world_.Clock().Advance(TimeSpan::FromSeconds(1));
    fresh.Tick();
    EXPECT_EQ(fresh.params_.GetInt("Stamina"), c.stamina2);
    if (std::string(c.time2) == "min") EXPECT_EQ(fresh.params_.GetString("StaminaTime"), kMin);
    else EXPECT_EQ(fresh.params_.GetString("StaminaTime"), afterFirst);
    EXPECT_EQ(fresh.stamina_, c.published);
    EXPECT_EQ(fresh.timer_, c.timer);
    EXPECT_EQ(fresh.notes_.Take(), c.notes);
  }
}

TEST_F(GameManagerTest, TimerTextShowsMinutesAndSecondsOfWhatIsLeft) {
  struct Case {
    TimeSpan sinceStart;  // now minus "StaminaTime"; negative when the clock was set back
    const char* text;
  };
  // The text is 30 minutes minus the time since the start, so a start still 10 minutes ahead reads
  // 40:00. Each case stays less than one interval from the start in either direction, so no point
  // is earned and none needs a repair.
  const Case cases[] = {
      {TimeSpan::FromMilliseconds(400), "还差29:59"},  // 29:59.6 left: fractions dropped
      {TimeSpan::Zero(), "还差30:00"},
      {TimeSpan::FromSeconds(29 * 60 + 59), "还差00:01"},
      {TimeSpan::FromMinutes(10), "还差20:00"},
      {-TimeSpan::FromMinutes(10), "还差40:00"},  // a little ahead of the clock is left alone
      {-(TimeSpan::FromMinutes(29) + TimeSpan::FromSeconds(59)), "还差59:59"},
  };
  params_.SetInt("Stamina", 4);
  Start();
  const DateTime start = DateTime::FromParts(5000, 1, 1, 10, 0, 0);
  for (const Case& c : cases) {
    params_.SetString("StaminaTime", start.ToText());
    world_.Clock().Set(start + c.sinceStart);
    Tick();
    EXPECT_EQ(GameManager::StaminaTimerProperty().Value(), c.text) << (start + c.sinceStart).Format();
    EXPECT_EQ(params_.GetInt("Stamina"), 4);
  }
}

TEST_F(GameManagerTest, LoweringStaminaReschedulesNotification100AndRaisingItToFullCancels) {
  params_.SetInt("Stamina", 6);
  Start();
  Tick();
  // Throws away the calls of the first tick, so the comparisons below see only what the changes
  // cause.
  notes_.Take();

  world_.Clock().Advance(TimeSpan::FromMinutes(3));
  params_.SetInt("Stamina", 5);  // from full: regeneration starts now
  Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), Now().ToText());
  EXPECT_EQ(notes_.Take(), (std::vector<std::string>{"cancel 100", Stamina100(30)}));
  // Kept to prove that the next drop, from 5 to 4, does not move the start of the running
  // interval.
  const std::string started = params_.GetString("StaminaTime");

  world_.Clock().Advance(TimeSpan::FromMinutes(12));
  params_.SetInt("Stamina", 4);  // mid-interval: the interval keeps running
  Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), started);
  EXPECT_EQ(notes_.Take(), (std::vector<std::string>{"cancel 100", Stamina100(60)}));
  // Twelve of the 30 minutes have passed, which leaves 18:00 to the next point, although the
  // notification for the full bar was set to 60 minutes.
  EXPECT_EQ(GameManager::StaminaTimerProperty().Value(), "还差18:00");

  Tick();  // nothing changed: nothing scheduled
  EXPECT_TRUE(notes_.Take().empty());

  params_.SetInt("Stamina", 6);
  Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), kMin);
  EXPECT_EQ(notes_.Take(), (std::vector<std::string>{"cancel 100"}));
}

TEST_F(GameManagerTest, LoginBonusNotificationIsCancelledAndScheduledNineHoursAhead) {
  Start();
  notes_.Take();
  GameManager::LoginBonusNotification();
  GameManager::LoginBonusNotification();
  // Nine hours are 9 x 3600 = 32400 seconds. The cancel before each schedule makes a repeated call
  // replace the pending notification instead of adding a second one.
  const std::string schedule = "schedule 101 奖励金币 奖励金币已积攒到上限！记得去收取哦。 32400";
  EXPECT_EQ(notes_.Take(), (std::vector<std::string>{"cancel 101", schedule, "cancel 101", schedule}));
}

TEST_F(GameManagerTest, WeekdayPublishesOnlyTheSevenLabels) {
  Start();
  for (const char* weekly : {"SUN", "Sun", "", "MON", "MON", "THU", "Sun", "THU", "TUE", "SAT"}) {
    params_.SetString("Weekly", weekly);
    Tick();
  }
  // The leading empty text is the value from before the first poll, not the empty input, which is
  // skipped like "Sun". A repeated label is published once, even when an unknown one stands
  // between, as with the second THU.
  EXPECT_EQ(weekly_, (std::vector<std::string>{"", "SUN", "MON", "THU", "TUE", "SAT"}));
}

TEST_F(GameManagerTest, TheTenthOfASecondBeatRegeneratesWhileFramesRun) {
  params_.SetInt("Stamina", 5);
  // 29:58 of the interval is already gone, so two seconds are left before frames run.
  params_.SetString("StaminaTime", Ago(TimeSpan::FromSeconds(29 * 60 + 58)));
  Start();
  world_.Advance(0.2);  // the wall clock moves with the frames: 1.8 s left
  EXPECT_EQ(GameManager::StaminaProperty().Value(), 5);
  EXPECT_EQ(GameManager::StaminaTimerProperty().Value(), "还差00:01");
  world_.Advance(2.0);
  EXPECT_EQ(params_.GetInt("Stamina"), 6);
  EXPECT_EQ(params_.GetString("StaminaTime"), kMin);
  EXPECT_EQ(GameManager::StaminaProperty().Value(), 6);
  EXPECT_EQ(notes_.calls.back(), "cancel 100");

  params_.SetInt("Stamina", 9);  // a scenario row
  // One beat of 0.1 seconds and a frame to spare, enough for a single poll to write the cap back.
  world_.Advance(0.1 + testing_support::TestWorld::kFrame);
  EXPECT_EQ(params_.GetInt("Stamina"), 6);
  world_.Advance(0.2);
  // The 9 reaches subscribers before the capped value does, so anything bound to stamina has to
  // bear a number above 6 for a moment.
  EXPECT_EQ(std::vector<int>(stamina_.end() - 3, stamina_.end()), (std::vector<int>{6, 9, 6}));
}

TEST_F(GameManagerTest, NoTickWhileTheScenarioEngineLoadsItsBootData) {
  loading_ = true;
  // Above the cap on purpose: a poll that slipped through during loading would show itself by
  // writing 6 back.
  params_.SetInt("Stamina", 9);
  Start();
  world_.Advance(1.0);
  EXPECT_EQ(GameManager::MoneyProperty().Value(), -1);
  EXPECT_EQ(params_.GetInt("Stamina"), 9);
  EXPECT_TRUE(notes_.calls.empty());
  loading_ = false;
  world_.Advance(0.2);
  EXPECT_EQ(GameManager::MoneyProperty().Value(), 0);
  EXPECT_EQ(params_.GetInt("Stamina"), 6);
}

TEST_F(GameManagerTest, HoldingThePointerEndsAutomaticAdvanceInThatFrame) {
  Start();
  auto& player = adv_.Player();
  world_.Input().Press({10, 10});
  world_.RunFrames(1);
  EXPECT_FALSE(player.IsAutoAdvance()) << "a touch while off changes nothing";

  player.SetAutoAdvance(story::AutoAdvance::On);
  // No new press happens here, so it is the held pointer that ends the automatic advance and not
  // only the moment of touching.
  world_.RunFrames(1);  // still held
  EXPECT_FALSE(player.IsAutoAdvance());

  world_.Input().Release({10, 10});
  world_.RunFrames(1);
  player.SetAutoAdvance(story::AutoAdvance::On);
  // Frames without a pointer leave it on, which shows that the press below is what ends it.
  world_.RunFrames(5);
  EXPECT_TRUE(player.IsAutoAdvance());
  world_.Input().Press({10, 10});
  world_.RunFrames(1);
  EXPECT_FALSE(player.IsAutoAdvance());
}

// An unreadable "StaminaTime" reads as none: logged once, and the stamina step starts a fresh
// interval (or clears it when stamina is full) so regeneration goes on.
TEST_F(GameManagerTest, UnreadableStaminaTimeIsLoggedOnceAndRepaired) {
  params_.SetInt("Stamina", 3);
  params_.SetString("StaminaTime", "yesterday");
  params_.SetInt("Money", 50);
  Start();
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(world_.LogLines().Count("\"StaminaTime\" is not a date-time: 'yesterday'"), 1u);
  EXPECT_EQ(params_.GetString("StaminaTime"), Now().ToText());
  EXPECT_EQ(GameManager::StaminaTimerProperty().Value(), "还差30:00");
  EXPECT_EQ(GameManager::MoneyProperty().Value(), 50);
  // The second pair repeats the first because the interval restarts while stamina stays 3: three
  // missing points, 90 minutes both times.
  EXPECT_EQ(notes_.Take(), (std::vector<std::string>{"cancel 100", Stamina100(90), "cancel 100", Stamina100(90)}));

  // A whole interval after the repair earns a point, so the written time is one the clock can
  // really count from.
  world_.Clock().Advance(TimeSpan::FromMinutes(30));
  Tick();
  EXPECT_EQ(params_.GetInt("Stamina"), 4);

  // Written by a scenario row mid-interval: the interval restarts from now.
  params_.SetString("StaminaTime", "2026/13/01 00:00:00");
  Tick();
  Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), Now().ToText());
  // The log is counted over the whole test, so 2 means one report for each of the two unreadable
  // values, not two for the last one.
  EXPECT_EQ(world_.LogLines().Count("is not a date-time"), 2u);

  // Full stamina repairs it before the timer poll ever reads it.
  params_.SetString("StaminaTime", "");
  params_.SetInt("Stamina", 6);
  Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), kMin);
  EXPECT_EQ(world_.LogLines().Count("is not a date-time"), 2u);
}

// A value above the cap, then a drop before the cap written back was read: the bar counts as
// having been full, so the interval starts at the drop.
TEST_F(GameManagerTest, ADropRightAfterAValueAboveTheCapStartsTheInterval) {
  params_.SetInt("Stamina", 6);
  Start();
  Tick();
  params_.SetInt("Stamina", 8);
  Tick();
  EXPECT_EQ(params_.GetInt("Stamina"), 6);
  world_.Clock().Advance(TimeSpan::FromMinutes(1));
  params_.SetInt("Stamina", 2);
  Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), Now().ToText());
  // One interval from the drop earns exactly one point, 2 to 3.
  world_.Clock().Advance(TimeSpan::FromMinutes(30));
  Tick();
  EXPECT_EQ(params_.GetInt("Stamina"), 3);
  // The drop has to pass as ordinary spending; a restart message would mean that it was handled as
  // a damaged state.
  EXPECT_FALSE(world_.LogLines().Contains("interval restarts"));
}

// Stored states the clock cannot go on from; each is repaired within two ticks and reported once
// however many ticks follow.
TEST(GameManagerRepairs, StatesThatWouldStopRegenerationAreRepaired) {
  struct Case {
    const char* name;
    int stamina;
    std::string staminaTime;  // "now+M" / "now-M": that many minutes from the clock
    int staminaAfter;
    const char* timeAfter;  // "now", "min" or "same"
    std::vector<std::string> notes;
    const char* logged;  // nullptr: nothing reported
  };
  // Stamina 3 misses three points, 3 x 30 = 90 minutes. The second pair comes from the restarted
  // interval, so states whose time is kept show only one.
  const std::vector<std::string> below3{"cancel 100", Stamina100(90), "cancel 100", Stamina100(90)};
  // The limit is one interval ahead: 30 minutes is kept, 300 is repaired. INT_MIN guards the
  // arithmetic, since 6 minus that value does not fit an int. Its time is readable and in the
  // past, so it stays and one notification pair is enough, whereas -1 with no time needs a new
  // interval and gets two.
  const Case cases[] = {
      {"below full with no time", 3, kMin, 3, "now", below3, "stamina 3 is below full with no \"StaminaTime\""},
      {"last representable date", 3, "9999/12/31 23:59:59", 3, "now", below3,
       "\"StaminaTime\" lies more than one interval ahead of the clock: '9999/12/31 23:59:59'"},
      {"clock set back by five hours", 3, "now+300", 3, "now", below3, "lies more than one interval ahead"},
      {"far ahead while full: cleared before it is read", 6, "now+300", 6, "min", {"cancel 100"}, nullptr},
      {"exactly one interval ahead is kept", 3, "now+30", 3, "same", {"cancel 100", Stamina100(90)}, nullptr},
      {"below 0", -1, kMin, 0, "now", {"cancel 100", Stamina100(180), "cancel 100", Stamina100(180)},
       "\"Stamina\" -1 is below 0; written back as 0"},
      {"the smallest integer from a damaged file", INT_MIN, "now-10", 0, "same",
       {"cancel 100", Stamina100(180)}, "is below 0; written back as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockScene scene;
    const auto at = [&](const std::string& t) {
      if (t.starts_with("now"))
        return (scene.Now() + TimeSpan::FromMinutes(std::stod(t.substr(3)))).ToText();
      return t;
    };
    scene.params_.SetInt("Stamina", c.stamina);
    scene.params_.SetString("StaminaTime", at(c.staminaTime));
    const std::string before = scene.params_.GetString("StaminaTime");
    scene.Start();
    // Five ticks are more than the repair needs, so a report made at every tick would push the
    // count above 1.
    for (int i = 0; i < 5; ++i) scene.Tick();
    EXPECT_EQ(scene.params_.GetInt("Stamina"), c.staminaAfter);
    // Wrapping the literal in std::string compares the characters; two const char pointers would
    // compare addresses.
    const std::string timeAfter = c.timeAfter == std::string("now")   ? scene.Now().ToText()
                                  : c.timeAfter == std::string("min") ? kMin
                                                                      : before;
    EXPECT_EQ(scene.params_.GetString("StaminaTime"), timeAfter);
    EXPECT_EQ(scene.notes_.Take(), c.notes);
    for (size_t i = 1; i < scene.stamina_.size(); ++i) EXPECT_GE(scene.stamina_[i], 0);  // after "before the first poll"
    if (c.logged) {
      EXPECT_EQ(scene.world_.LogLines().Count(c.logged), 1u);
    } else {
      // A case that reports nothing must not warn under another wording either, so each line has
      // to be at Info level.
      for (const engine::LogLine& line : scene.world_.LogLines().Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    }
  }
}

// Clock forward, stamina spent, clock back: the interval started in the future is repaired and
// regeneration goes on from the real time.
TEST_F(GameManagerTest, StaminaSpentWhileTheClockWasAheadRegeneratesAfterItIsSetBack) {
  params_.SetInt("Stamina", 6);
  Start();
  Tick();
  const DateTime real = Now();
  world_.Clock().Advance(TimeSpan::FromHours(8));
  params_.SetInt("Stamina", 4);
  Tick();
  // The interval began at real + 8 hours, so it now lies 480 minutes ahead, well past the limit of
  // 30, and restarts from the real time.
  world_.Clock().Set(real);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(params_.GetString("StaminaTime"), real.ToText());
  EXPECT_EQ(world_.LogLines().Count("lies more than one interval ahead"), 1u);
  world_.Clock().Advance(TimeSpan::FromMinutes(30));
  Tick();
  EXPECT_EQ(params_.GetInt("Stamina"), 5);
}

// A clock stuck at the last representable date-time neither throws nor counts intervals.
TEST_F(GameManagerTest, AClockAtTheEndOfTheCalendarIsReportedOnce) {
  params_.SetInt("Stamina", 3);
  params_.SetString("StaminaTime", Ago(TimeSpan::FromMinutes(10)));
  Start();
  // Measured against the stored start, this clock would hold a huge number of intervals; stamina
  // has to stay 3 rather than jump to the cap.
  world_.Clock().Set(DateTime::MaxValue());
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(params_.GetInt("Stamina"), 3);
  EXPECT_EQ(world_.LogLines().Count("lies at the end of the calendar"), 1u);
}

}  // namespace
}  // namespace Others
