#pragma once

#include "reminder_registry.h"
#include "reminder_scheduler.h"
#include "scheduler_clock.h"

#include <atomic>
#include <memory>
#include <thread>

namespace corvanta::alarms {

// The process's reminders and the task that fires them (managed state).
// The task starts once and runs until the state goes at shutdown.
class AlarmState {
 public:
  AlarmState();
  ~AlarmState();
  AlarmState(const AlarmState&) = delete;
  AlarmState& operator=(const AlarmState&) = delete;

  ReminderRegistry& registry() { return registry_; }

  // Starts the scheduler task with `fire` for due reminders; later calls do
  // nothing.
  void start(ReminderScheduler::Fire fire);

 private:
  ReminderRegistry registry_;
  SystemSchedulerClock clock_;
  std::unique_ptr<ReminderScheduler> scheduler_;
  std::atomic<bool> stopping_{false};
  std::thread task_;
};

// The start-up step: the scheduler raises calendar notifications through the
// session's notification service.
void start_alarms(AlarmState& state);

}  // namespace corvanta::alarms
