#include "alarms/alarm_state.h"
#include "alarms/reminder_key.h"
#include "lib/commands.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>

namespace corvanta::alarms {
namespace {

using testing::callCommand;
using testing::RecordingApp;

TEST(ReminderTime, ConvertsPageNumbersToUnsignedMilliseconds) {
  struct Case {
    double value;
    std::uint64_t expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{1234.9, 1234}, Case{-5, 0}, Case{0, 0}, Case{inf, 0}, Case{-inf, 0},
                        Case{std::nan(""), 0}, Case{0.5, 0},
                        Case{18446744073709551616.0, std::numeric_limits<std::uint64_t>::max()},
                        Case{1e30, std::numeric_limits<std::uint64_t>::max()},
                        Case{1'700'000'000'000.0, 1'700'000'000'000}})
    EXPECT_EQ(reminderTime(c.value), c.expected) << c.value;
}

TEST(ReminderKeyText, JoinsTheIdentityAfterThePrefix) {
  EXPECT_EQ(reminderKey({"acct", "evt", 1234, "display:10"}),
            "corvanta-event-acct-evt-1234-display:10");
}

TEST(ReminderKeyText, IdsContainingTheSeparatorCannotCollide) {
  // Unescaped, both would read "corvanta-event-a-b-c-1-k".
  const std::string one = reminderKey({"a-b", "c", 1, "k"});
  const std::string two = reminderKey({"a", "b-c", 1, "k"});
  EXPECT_NE(one, two);
  EXPECT_EQ(one, "corvanta-event-a%2Db-c-1-k");
  EXPECT_NE(reminderKey({"a%2Db", "c", 1, "k"}), one);
}

class ReminderCommands : public ::testing::Test {
 protected:
  void SetUp() override { app.state().manage(state); }
  shell::Answer call(const std::string& command, const std::string& args) {
    return callCommand(table, app, command, args);
  }

  RecordingApp app;
  std::shared_ptr<AlarmState> state = std::make_shared<AlarmState>();
  shell::CommandTable table = commandTable();
};

TEST_F(ReminderCommands, ScheduleAnswersTheKeyAndReplacesTheSameReminder) {
  const std::string args = R"({"accountId":"a","eventId":"e","occurrenceStartMs":1234.9,
      "reminderKey":"display:10","fireAtEpochMs":%s,"title":"T","body":"B"})";
  for (const char* fireAt : {"5000", "9000"}) {
    std::string text = args;
    text.replace(text.find("%s"), 2, fireAt);
    shell::Answer answer = call("schedule_event_reminder", text);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), "corvanta-event-a-e-1234-display:10");
  }
  EXPECT_EQ(state->registry().size(), 1u);
  ASSERT_TRUE(state->registry().earliest());
  EXPECT_EQ(state->registry().earliest()->fireAtEpochMs, 9000u);
  EXPECT_EQ(state->registry().earliest()->occurrenceStartMs, 1234u);
}

TEST_F(ReminderCommands, CancelRemovesByIdentityAndCancelAllEmptiesTheList) {
  for (const char* event : {"e1", "e2", "e3"})
    ASSERT_TRUE(call("schedule_event_reminder",
                     std::string(R"({"accountId":"a","eventId":")") + event +
                         R"(","occurrenceStartMs":-5,"reminderKey":"k","fireAtEpochMs":1,)"
                         R"("title":"T","body":"B"})")
                    .ok());
  shell::Answer cancelled =
      call("cancel_event_reminder", R"({"accountId":"a","eventId":"e2","occurrenceStartMs":0,)"
                                    R"("reminderKey":"k"})");
  ASSERT_TRUE(cancelled.ok());
  EXPECT_TRUE(cancelled.value().is_null());
  EXPECT_EQ(state->registry().size(), 2u);
  // Cancelling what is not there answers null as well.
  EXPECT_TRUE(call("cancel_event_reminder",
                   R"({"accountId":"x","eventId":"y","occurrenceStartMs":1,"reminderKey":"k"})")
                  .ok());
  shell::Answer all = call("cancel_all_event_reminders", "{}");
  ASSERT_TRUE(all.ok());
  EXPECT_TRUE(all.value().is_null());
  EXPECT_EQ(state->registry().size(), 0u);
}

TEST_F(ReminderCommands, MistypedArgumentsAreRefusedBeforeTheBody) {
  EXPECT_EQ(call("schedule_event_reminder",
                 R"({"accountId":"a","eventId":"e","occurrenceStartMs":"soon","reminderKey":"k",)"
                 R"("fireAtEpochMs":1,"title":"T","body":"B"})")
                .error(),
            "invalid args `occurrenceStartMs` for command `schedule_event_reminder`: invalid "
            "type: string \"soon\", expected f64");
  EXPECT_EQ(
      call("cancel_event_reminder", R"({"accountId":"a","eventId":"e","reminderKey":"k"})").error(),
      "invalid args `occurrenceStartMs` for command `cancel_event_reminder`: command "
      "cancel_event_reminder missing required key occurrenceStartMs");
  EXPECT_EQ(state->registry().size(), 0u);
}

TEST(AlarmTask, FiresADueReminderOnItsOwnThreadAndStopsWithTheState) {
  std::mutex mutex;
  std::condition_variable firedSignal;
  std::vector<std::string> fired;
  {
    AlarmState state;
    state.start([&](const ReminderEntry& entry) {
      std::lock_guard lock(mutex);
      fired.push_back(entry.id);
      firedSignal.notify_all();
    });
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    ReminderEntry soon;
    soon.id = "soon";
    soon.fireAtEpochMs = static_cast<std::uint64_t>(now) + 100;
    state.registry().put(soon);
    ReminderEntry later = soon;
    later.id = "later";
    later.fireAtEpochMs += 3'600'000;
    state.registry().put(later);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        firedSignal.wait_for(lock, std::chrono::seconds(10), [&] { return !fired.empty(); }));
  }  // the state goes while the task sleeps towards "later"
  EXPECT_EQ(fired, std::vector<std::string>{"soon"});
}

}  // namespace
}  // namespace corvanta::alarms
