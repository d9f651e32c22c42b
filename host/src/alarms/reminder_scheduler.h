#pragma once

#include "reminder_registry.h"
#include "scheduler_clock.h"

#include <functional>

namespace corvanta::alarms {

// Sleeps until the earliest reminder and fires it. A reminder fires at most
// 250 ms before its time; a wait never lasts longer than 60 s, so a wall
// clock that jumps is noticed within a minute.
class ReminderScheduler {
 public:
  using Fire = std::function<void(const ReminderEntry&)>;

  ReminderScheduler(ReminderRegistry& registry, SchedulerClock& clock, Fire fire);

  // One round: find the earliest entry, wait for it (or for a change of the
  // list) and fire it when it is still due and unchanged.
  void runRound();

  static constexpr std::chrono::milliseconds kMaxWait{60'000};
  static constexpr std::uint64_t kEarlyToleranceMs = 250;

 private:
  ReminderRegistry& registry_;
  SchedulerClock& clock_;
  Fire fire_;
};

}  // namespace corvanta::alarms
