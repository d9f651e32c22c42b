#include "reminder_scheduler.h"

#include <algorithm>

namespace corvanta::alarms {

ReminderScheduler::ReminderScheduler(ReminderRegistry& registry, SchedulerClock& clock, Fire fire)
    : registry_(registry), clock_(clock), fire_(std::move(fire)) {}

void ReminderScheduler::runRound() {
  const std::optional<ReminderEntry> next = registry_.earliest();
  if (!next) {
    clock_.waitForWake(registry_.wakeSignal());
    return;
  }
  // Before 1970 the whole reminder time is the delay.
  const std::uint64_t now = clock_.wallNowMs().value_or(0);
  const std::uint64_t delayMs = next->fireAtEpochMs > now ? next->fireAtEpochMs - now : 0;
  const auto delay = std::min<std::uint64_t>(delayMs, kMaxWait.count());
  if (clock_.waitForWake(registry_.wakeSignal(), std::chrono::milliseconds(delay))) return;

  const std::uint64_t woke = clock_.wallNowMs().value_or(0);
  if (woke + kEarlyToleranceMs < next->fireAtEpochMs) return;
  // Removed before the toast, so a failing toast is not retried.
  if (auto due = registry_.takeIfUnchanged(next->id, next->fireAtEpochMs)) fire_(*due);
}

}  // namespace corvanta::alarms
