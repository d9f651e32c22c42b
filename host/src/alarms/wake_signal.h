#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvanta::alarms {

// Wakes one waiting task. A wake-up given while nobody waits is remembered
// once, so the next wait returns at once.
class WakeSignal {
 public:
  void notify();
  // Waits for a wake-up.
  void wait();
  // Waits until `deadline` or a wake-up; true when woken.
  bool waitUntil(std::chrono::steady_clock::time_point deadline);
  // Consumes a remembered wake-up; true when there was one.
  bool takePending();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

}  // namespace corvanta::alarms
