#include "alarms/reminder_scheduler.h"
#include "alarms/fake_scheduler_clock.h"
#include "alarms/reminder_notification.h"

#include <gtest/gtest.h>

namespace corvanta::alarms {
namespace {

using testing::FakeSchedulerClock;

constexpr std::uint64_t kStart = 1'700'000'000'000;

ReminderEntry entry(const std::string& id, std::uint64_t fireAt) {
  ReminderEntry e;
  e.id = id;
  e.accountId = "acct";
  e.eventId = "evt";
  e.reminderKey = "display:10";
  e.title = "Stand-up";
  e.body = "in 10 minutes";
  e.occurrenceStartMs = fireAt + 600'000;
  e.fireAtEpochMs = fireAt;
  return e;
}

class SchedulerTest : public ::testing::Test {
 protected:
  // The scheduler starts on a list whose changes it has already seen.
  void SetUp() override { registry.wakeSignal().takePending(); }
  void put(ReminderEntry e) {
    registry.put(std::move(e));
    registry.wakeSignal().takePending();
  }
  void rounds(int count) {
    for (int i = 0; i < count; ++i) scheduler.runRound();
  }

  ReminderRegistry registry;
  FakeSchedulerClock clock{kStart};
  std::vector<std::pair<std::string, std::uint64_t>> fired;  // id, wall time when fired
  ReminderScheduler scheduler{
      registry, clock, [this](const ReminderEntry& e) { fired.emplace_back(e.id, clock.nowMs); }};
};

TEST_F(SchedulerTest, AnOverdueReminderFiresAtOnceAndLeavesTheList) {
  put(entry("late", kStart - 30'000));
  rounds(1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].first, "late");
  EXPECT_EQ(clock.waits, std::vector<long long>{0});
  EXPECT_EQ(registry.size(), 0u);
}

TEST_F(SchedulerTest, AFarReminderWakesEveryMinuteAndFiresOnTime) {
  const std::uint64_t fireAt = kStart + 3 * 3'600'000 + 1'234;
  put(entry("far", fireAt));
  rounds(200);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_GE(fired[0].second + ReminderScheduler::kEarlyToleranceMs, fireAt);
  EXPECT_LE(fired[0].second, fireAt + 250);
  // 180 full minutes, then the remainder.
  ASSERT_EQ(clock.waits.size(), 181u);
  for (std::size_t i = 0; i < 180; ++i) EXPECT_EQ(clock.waits[i], 60'000);
  EXPECT_EQ(clock.waits.back(), 1'234);
  EXPECT_GT(clock.idleWaits, 0);  // then it sleeps on the empty list
}

TEST_F(SchedulerTest, AClockThatJumpsBackDuringTheWaitDoesNotFireEarly) {
  put(entry("soon", kStart + 10'000));
  clock.duringWait = [this] {
    clock.nowMs -= 5'000;
    clock.duringWait = nullptr;
  };
  rounds(1);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(registry.size(), 1u);
  rounds(1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_GE(fired[0].second + 250, kStart + 10'000);
}

TEST_F(SchedulerTest, FiresWithinTheEarlyTolerance) {
  // A wait that ends 200 ms before the time fires; 300 ms before does not.
  put(entry("a", kStart + 1'000));
  clock.duringWait = [this] { clock.nowMs -= 200; };
  rounds(1);
  EXPECT_EQ(fired.size(), 1u);

  fired.clear();
  clock.nowMs = kStart;
  put(entry("b", kStart + 1'000));
  clock.duringWait = [this] { clock.nowMs -= 300; };
  rounds(1);
  EXPECT_TRUE(fired.empty());
}

TEST_F(SchedulerTest, RescheduledWhileWaitingFiresOnceAtTheNewTime) {
  put(entry("r", kStart + 1'000));
  // The page moves the reminder while the scheduler sleeps towards it; the
  // changed list wakes it only at the next wait, as a late wake-up would.
  clock.duringWait = [this] {
    registry.put(entry("r", kStart + 5'000));
    clock.duringWait = nullptr;
  };
  rounds(1);
  EXPECT_TRUE(fired.empty());  // the copy no longer matches
  rounds(3);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_GE(fired[0].second + 250, kStart + 5'000);
}

TEST_F(SchedulerTest, CancellingEverythingWakesTheSchedulerAndNothingFires) {
  put(entry("x", kStart + 120'000));
  registry.clear();  // the wake-up is remembered for the next wait
  rounds(3);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(clock.waits.empty());
}

TEST_F(SchedulerTest, RemindersWithTheSameTimeFireOneAfterAnother) {
  put(entry("one", kStart + 1'000));
  put(entry("two", kStart + 1'000));
  rounds(1);
  EXPECT_EQ(fired.size(), 1u);
  rounds(1);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_NE(fired[0].first, fired[1].first);
}

TEST_F(SchedulerTest, AClockJumpPastSeveralRemindersFiresThemInOrder) {
  put(entry("second", kStart + 20'000));
  put(entry("first", kStart + 10'000));
  put(entry("third", kStart + 30'000));
  clock.nowMs += 3'600'000;
  rounds(3);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0].first, "first");
  EXPECT_EQ(fired[1].first, "second");
  EXPECT_EQ(fired[2].first, "third");
}

TEST(ReminderNotification, CarriesTheReminderAndIsCriticalOnlyNearItsTime) {
  struct Case {
    std::int64_t offsetMs;  // fire time relative to now
    bool critical;
  };
  for (const Case& c : {Case{-30'000, true}, Case{-300'000, true}, Case{-300'001, false},
                        Case{-600'000, false}, Case{60'000, true}, Case{60'001, false}}) {
    const std::uint64_t now = kStart;
    const ReminderEntry e =
        entry("corvanta-event-acct-evt-1-display:10",
              static_cast<std::uint64_t>(static_cast<std::int64_t>(now) + c.offsetMs));
    const notify::NotifyCalendarInput input = reminderNotification(e, now);
    EXPECT_EQ(input.critical, c.critical) << c.offsetMs;
    EXPECT_EQ(input.title, "Stand-up");
    EXPECT_EQ(input.body, "in 10 minutes");
    EXPECT_EQ(input.eventThread, e.id);
    EXPECT_EQ(input.data, (shell::Json{{"kind", "calendar"},
                                       {"accountId", "acct"},
                                       {"eventId", "evt"},
                                       {"occurrenceStartMs", e.occurrenceStartMs},
                                       {"reminderKey", "display:10"}}));
  }
}

TEST(ReminderNotification, AClockBefore1970CountsAsZero) {
  EXPECT_TRUE(reminderNotification(entry("k", 1'000), 0).critical);
  EXPECT_FALSE(reminderNotification(entry("k", 400'000), 0).critical);
}

}  // namespace
}  // namespace corvanta::alarms
