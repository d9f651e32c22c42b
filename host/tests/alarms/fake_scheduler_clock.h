#pragma once

#include "alarms/scheduler_clock.h"

#include <vector>

namespace corvanta::testing {

// A clock that moves only when the scheduler waits: a wait without a
// pending wake-up runs out at once and moves the wall clock by its length.
class FakeSchedulerClock : public alarms::SchedulerClock {
 public:
  explicit FakeSchedulerClock(std::uint64_t startMs) : nowMs(startMs) {}

  std::optional<std::uint64_t> wallNowMs() const override { return nowMs; }
  bool waitForWake(alarms::WakeSignal& signal, std::chrono::milliseconds delay) override {
    if (signal.takePending()) return true;
    waits.push_back(delay.count());
    nowMs += static_cast<std::uint64_t>(delay.count());
    // What happens to the world while the scheduler sleeps.
    if (duringWait) duringWait();
    return false;
  }
  void waitForWake(alarms::WakeSignal& signal) override {
    if (!signal.takePending()) ++idleWaits;
  }

  std::uint64_t nowMs;
  std::vector<long long> waits;
  int idleWaits = 0;
  std::function<void()> duringWait;
};

}  // namespace corvanta::testing
