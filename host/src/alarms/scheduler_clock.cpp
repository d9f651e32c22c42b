/*
 * Reads wall time for reminder times but measures waits on the steady clock, so changing the
 * system time does not stretch a running wait.
 */
#include "scheduler_clock.h"

namespace corvanta::alarms {

std::optional<std::uint64_t> SystemSchedulerClock::wallNowMs() const {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  // A negative count would become a huge unsigned time.
  if (ms < 0) return std::nullopt;
  return static_cast<std::uint64_t>(ms);
}

bool SystemSchedulerClock::waitForWake(WakeSignal& signal, std::chrono::milliseconds delay) {
  return signal.waitUntil(std::chrono::steady_clock::now() + delay);
}

void SystemSchedulerClock::waitForWake(WakeSignal& signal) { signal.wait(); }

}  // namespace corvanta::alarms
