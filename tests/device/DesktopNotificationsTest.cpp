/*
 * Checks scheduled notifications on a hand-moved clock, from the call to Schedule() through the
 * saved file to the firing. DesktopNotifications writes its schedule to notifications.json in the
 * data directory, and a frame that finds an entry due passes it to the OnFired handler. The
 * fixture collects what fired in a list that outlives each notifier, so a test can drop one and
 * start another over the same directory to play a restart. The last test covers
 * RecordingNotifications, which logs calls with their times.
 */
#include "device/DesktopNotifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "device/sim/RecordingNotifications.h"
#include "engine/DurableWrite.h"
#include "support/TestWorld.h"

namespace device {
namespace {

using engine::DateTime;
using engine::TimeSpan;

// The defaulted comparison includes the time of firing, so an equality check also catches a
// notification that came early or late.
struct Fired {
  int id;
  std::string title;
  std::string text;
  DateTime at;
  friend bool operator==(const Fired&, const Fired&) = default;
};

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  // A fresh notifier over the world's data directory, as after a start of the game.
  std::unique_ptr<DesktopNotifications> Start() {
    auto n = std::make_unique<DesktopNotifications>(world_.Engine(), world_.DataDir());
    // The handler is attached after the constructor has read the file. An overdue entry must
    // therefore wait for a frame, as firing during construction would reach no handler.
    n->OnFired([this](int id, std::string title, std::string text) {
      fired_.push_back(Fired{id, std::move(title), std::move(text), world_.Clock().Now()});
    });
    return n;
  }
  // Moves the wall clock and lets one frame poll it.
  void Wait(TimeSpan span) {
    world_.Clock().Advance(span);
    // Stepping the engine directly leaves the clock where Advance() put it, which lets tests
    // expect exact firing times.
    world_.Engine().Step(testing_support::TestWorld::kFrame);
  }
  nlohmann::json SavedFile() const {
    auto bytes = engine::ReadWholeFile(world_.DataDir() / "notifications.json");
    // Parsing without exceptions turns broken text into a discarded value, and a missing file
    // gives a null one, so the test fails at its own check.
    return bytes ? nlohmann::json::parse(*bytes, nullptr, false) : nlohmann::json();
  }
  void WriteScheduleFile(const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // notifier reads them. Binary mode keeps them exact.
    std::ofstream(world_.DataDir() / "notifications.json", std::ios::binary) << bytes;
  }

  testing_support::TestWorld world_;
  std::vector<Fired> fired_;
};

TEST_F(DesktopNotificationsTest, FiresOnceWhenTheDelayHasPassedAndNotBefore) {
  auto n = Start();
  const DateTime start = world_.Clock().Now();
  n->Schedule(100, "体力恢复", "体力全恢复了！", 30 * 60);

  // At 1799 seconds nothing may fire. One more second reaches 1800, and being exactly due is
  // enough.
  Wait(TimeSpan::FromSeconds(30 * 60 - 1));
  EXPECT_TRUE(fired_.empty());
  Wait(TimeSpan::FromSeconds(1));
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0], (Fired{100, "体力恢复", "体力全恢复了！", start + TimeSpan::FromSeconds(1800)}));
  EXPECT_TRUE(n->Scheduled().empty());

  // A much later frame proves that the entry was removed after firing, and the check below that
  // the removal reached the file.
  Wait(TimeSpan::FromHours(1));
  EXPECT_EQ(fired_.size(), 1u);
  EXPECT_EQ(SavedFile()["notifications"].size(), 0u);
}

TEST_F(DesktopNotificationsTest, RescheduleReplacesAndCancelRemovesTheSavedEntry) {
  auto n = Start();
  n->Schedule(100, "体力恢复", "a", 60);
  n->Schedule(101, "奖励金币", "b", 9 * 3600);
  n->Schedule(100, "体力恢复", "c", 120);

  auto saved = SavedFile()["notifications"];
  ASSERT_EQ(saved.size(), 2u);
  // Rescheduling drops the old entry and adds the new one at the end, so 101 now comes before 100.
  EXPECT_EQ(saved[0]["id"], 101);
  EXPECT_EQ(saved[1]["id"], 100);
  EXPECT_EQ(saved[1]["text"], "c");
  // The world's clock starts at 10:00:00, and 120 seconds later is 10:02:00.
  EXPECT_EQ(saved[1]["due"], "2026/12/23 10:02:00");

  // 90 seconds lies between the replaced delay of 60 and the new one of 120, so only a leftover of
  // the first schedule could fire.
  Wait(TimeSpan::FromSeconds(90));
  EXPECT_TRUE(fired_.empty()) << "the first schedule of 100 was replaced";
  n->Cancel(100);
  n->Cancel(7);  // never scheduled: nothing happens
  Wait(TimeSpan::FromHours(1));
  EXPECT_TRUE(fired_.empty());
  ASSERT_EQ(SavedFile()["notifications"].size(), 1u);
  EXPECT_EQ(SavedFile()["notifications"][0]["id"], 101);
}

TEST_F(DesktopNotificationsTest, ScheduleSurvivesARestartAndFiresAtTheFirstFrameOnceDue) {
  {
    auto before = Start();
    before->Schedule(100, "体力恢复", "体力全恢复了！", 1800);
    before->Schedule(101, "奖励金币", "奖励金币已积攒到上限！记得去收取哦。", 9 * 3600);
  }
  // The game is closed for an hour.
  world_.Clock().Advance(TimeSpan::FromHours(1));
  auto after = Start();
  // Both entries are loaded, though 100 is already half an hour overdue. It fires only in the
  // frame that follows.
  ASSERT_EQ(after->Scheduled().size(), 2u);
  world_.RunFrames(1);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].id, 100);
  EXPECT_EQ(fired_[0].text, "体力全恢复了！");

  after.reset();
  // One hour and eight more bring the clock to the 9 hours that 101 was given.
  world_.Clock().Advance(TimeSpan::FromHours(8));
  auto third = Start();
  world_.RunFrames(1);
  ASSERT_EQ(fired_.size(), 2u);
  EXPECT_EQ(fired_[1].id, 101);
  EXPECT_EQ(fired_[1].text, "奖励金币已积攒到上限！记得去收取哦。");
  EXPECT_TRUE(third->Scheduled().empty());
}

TEST_F(DesktopNotificationsTest, SeveralDueInOneFrameFireEarliestFirst) {
  auto n = Start();
  n->Schedule(1, "t", "late", 20);
  n->Schedule(2, "t", "early", 10);
  // Both are overdue in this frame. The order must come from the due times, since 1 was scheduled
  // first and also has the lower id.
  Wait(TimeSpan::FromSeconds(30));
  ASSERT_EQ(fired_.size(), 2u);
  EXPECT_EQ(fired_[0].id, 2);
  EXPECT_EQ(fired_[1].id, 1);
}

TEST_F(DesktopNotificationsTest, FractionalDelayNeverFiresEarlyAfterTheSecondsAreDropped) {
  world_.Clock().Advance(TimeSpan::FromMilliseconds(400));  // 10:00:00.4
  auto n = Start();
  n->Schedule(5, "t", "x", 0.5);  // due 10:00:00.9, kept as 10:00:01
  EXPECT_EQ(SavedFile()["notifications"][0]["due"], "2026/12/23 10:00:01");
  // The clock now stands at 10:00:00.899, just short of the real due time. Had the due time been
  // cut to 10:00:00, this frame would already fire it.
  Wait(TimeSpan::FromMilliseconds(499));
  EXPECT_TRUE(fired_.empty());
  // 400 + 499 + 101 milliseconds make a full second, the due time as saved.
  Wait(TimeSpan::FromMilliseconds(101));
  EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(DesktopNotificationsTest, UnusableDelaysAreRefusedWithALogLineAndNegativeMeansNow) {
  auto n = Start();
  n->Schedule(1, "t", "x", std::nan(""));
  // Finite, but far beyond any date that can be represented, so it gets a different message from
  // the NaN above.
  n->Schedule(2, "t", "x", 1e300);
  EXPECT_TRUE(n->Scheduled().empty());
  EXPECT_TRUE(world_.Logged("[Notifications]notification 1 has no finite delay"));
  EXPECT_TRUE(world_.Logged("[Notifications]notification 2 is due too far ahead"));

  // A due time in the past is accepted and fires in the next frame.
  n->Schedule(3, "t", "x", -5);
  world_.RunFrames(1);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].id, 3);
}

TEST_F(DesktopNotificationsTest, DamagedFileIsLoggedAndKeptUntilTheNextWrite) {
  const std::string garbage = "{\"notifications\": [ {\"id\": 100, \"ti";
  WriteScheduleFile(garbage);
  auto n = Start();
  EXPECT_TRUE(n->Scheduled().empty());
  EXPECT_TRUE(world_.Logged("is damaged; starting with no notifications"));
  // Cancelling an unknown id must not save, or the empty schedule would overwrite the damaged
  // bytes before anyone could look at them.
  n->Cancel(100);  // nothing scheduled: no write
  world_.RunFrames(3);
  EXPECT_EQ(engine::ReadWholeFile(n->SchedulePath()), garbage);

  n->Schedule(100, "体力恢复", "体力全恢复了！", 60);
  ASSERT_EQ(SavedFile()["notifications"].size(), 1u);
  // The first real write keeps the unreadable content under a second name before the new schedule
  // takes its place.
  EXPECT_EQ(engine::ReadWholeFile(n->SchedulePath().string() + ".damaged"), garbage);
}

TEST_F(DesktopNotificationsTest, DamagedEntriesAreSkippedAndTheRestLoads) {
  WriteScheduleFile(R"({"notifications": [
    {"id": 1, "title": "t", "text": "good", "due": "2026/12/23 10:00:05"},
    {"id": 2, "title": "t", "text": "bad due", "due": "tomorrow"},
    {"id": 99999999999, "title": "t", "text": "id out of range", "due": "2026/12/23 10:00:05"},
    {"id": 3, "title": 7, "text": "title not text", "due": "2026/12/23 10:00:05"},
    "not an object",
    {"id": 1, "title": "t", "text": "twice", "due": "2026/12/23 10:00:05"}
  ]})");
  auto n = Start();
  ASSERT_EQ(n->Scheduled().size(), 1u);
  EXPECT_EQ(n->Scheduled()[0].text, "good");
  // The four are the bad date, the id too large for an int, the numeric title and the bare string.
  // The repeated id 1 has its own message, and the earlier entry wins.
  EXPECT_EQ(world_.LogLines().Count("is damaged and skipped"), 4u);
  EXPECT_TRUE(world_.Logged("notification 1 appears twice"));
  Wait(TimeSpan::FromSeconds(5));
  EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(DesktopNotificationsTest, AHandlerMayScheduleTheNextOneWhileFiring) {
  // Built without Start() because this handler has to call back into the notifier itself.
  auto n = std::make_unique<DesktopNotifications>(world_.Engine(), world_.DataDir());
  int count = 0;
  n->OnFired([&](int id, std::string, std::string) {
    ++count;
    // This changes the schedule while the notifier is still delivering from it, so delivery must
    // not depend on the list staying as it was.
    if (count < 3) n->Schedule(id, "t", "again", 10);
  });
  n->Schedule(4, "t", "x", 10);
  // Firings come at 10, 20 and 30 seconds. The third schedules nothing more, so the last two waits
  // find an empty schedule.
  for (int i = 0; i < 5; ++i) Wait(TimeSpan::FromSeconds(10));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(n->Scheduled().empty());
}

TEST(RecordingNotificationsTest, RecordsEveryCallAndWhatStillStands) {
  engine::ManualClock clock(DateTime::FromParts(2026, 1, 2, 3, 4, 5));
  sim::RecordingNotifications n(clock);
  n.Schedule(100, "体力恢复", "a", 60);
  clock.Advance(TimeSpan::FromSeconds(1));
  n.Cancel(100);
  n.Schedule(100, "体力恢复", "b", 120);
  n.Schedule(101, "奖励金币", "c", 9 * 3600);
  n.Cancel(101);

  // Three Schedule and two Cancel calls. The log keeps cancelled and replaced entries, while
  // Scheduled() gives only what still stands.
  ASSERT_EQ(n.Calls().size(), 5u);
  EXPECT_EQ(n.Calls()[1].kind, sim::RecordingNotifications::CallKind::Cancel);
  // One second after the clock's start at 3:04:05, which shows that each call is stamped when it
  // is made.
  EXPECT_EQ(n.Calls()[1].at, DateTime::FromParts(2026, 1, 2, 3, 4, 6));
  ASSERT_NE(n.Scheduled(100), nullptr);
  EXPECT_EQ(n.Scheduled(100)->text, "b");
  EXPECT_EQ(n.Scheduled(100)->delaySeconds, 120);
  EXPECT_EQ(n.Scheduled(101), nullptr);
  // Schedule, cancel and schedule again for 100. The two calls for 101 are left out.
  EXPECT_EQ(n.CallsFor(100).size(), 3u);
}

}  // namespace
}  // namespace device
