/*
 * Passes wake-ups through a flag guarded by a mutex, so several sent before a wait count as one.
 */
#include "wake_signal.h"

namespace corvanta::alarms {

void WakeSignal::notify() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  woken_.notify_one();
}

void WakeSignal::wait() {
  std::unique_lock lock(mutex_);
  // The condition skips the sleep when the flag is already set and ignores spurious wake-ups.
  woken_.wait(lock, [this] { return pending_; });
  pending_ = false;
}

bool WakeSignal::waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!woken_.wait_until(lock, deadline, [this] { return pending_; })) return false;
  pending_ = false;
  return true;
}

bool WakeSignal::takePending() {
  std::lock_guard lock(mutex_);
  const bool was = pending_;
  pending_ = false;
  return was;
}

}  // namespace corvanta::alarms
