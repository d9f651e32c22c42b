#pragma once

#include "wake_signal.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace corvanta::alarms {

// What the reminder scheduler needs of time: the wall clock it compares
// reminder times with, and waits on the monotonic clock that a wake-up can
// cut short. Tests substitute a clock that moves only when told.
class SchedulerClock {
 public:
  virtual ~SchedulerClock() = default;

  // Epoch milliseconds; none when the clock reads before 1970.
  virtual std::optional<std::uint64_t> wallNowMs() const = 0;
  // Waits `delay` at most; true when woken before it ran out.
  virtual bool waitForWake(WakeSignal& signal, std::chrono::milliseconds delay) = 0;
  // Waits for a wake-up without limit.
  virtual void waitForWake(WakeSignal& signal) = 0;
};

class SystemSchedulerClock : public SchedulerClock {
 public:
  std::optional<std::uint64_t> wallNowMs() const override;
  bool waitForWake(WakeSignal& signal, std::chrono::milliseconds delay) override;
  void waitForWake(WakeSignal& signal) override;
};

}  // namespace corvanta::alarms
