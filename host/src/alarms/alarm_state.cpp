/*
 * Runs the reminder scheduler on a thread of its own and turns each due reminder into a calendar
 * notification.
 */
#include "alarm_state.h"

#include "notify/freedesktop_notifier.h"
#include "notify/notify_commands.h"
#include "reminder_notification.h"

namespace corvanta::alarms {

AlarmState::AlarmState() = default;

AlarmState::~AlarmState() {
  if (!task_.joinable()) return;
  // Set before the wake-up, so a thread sleeping in a round wakes, sees the flag and leaves its
  // loop.
  stopping_ = true;
  registry_.wakeSignal().notify();
  task_.join();
}

void AlarmState::start(ReminderScheduler::Fire fire) {
  // Assigning a new thread over a running one would terminate the process.
  if (scheduler_) return;
  scheduler_ = std::make_unique<ReminderScheduler>(registry_, clock_, std::move(fire));
  task_ = std::thread([this] {
    while (!stopping_) scheduler_->runRound();
  });
}

void start_alarms(AlarmState& state) {
  state.start([](const ReminderEntry& entry) {
    const SystemSchedulerClock clock;
    notify::showCalendarNotification(notify::sessionNotifier(),
                                     reminderNotification(entry, clock.wallNowMs().value_or(0)));
  });
}

}  // namespace corvanta::alarms
