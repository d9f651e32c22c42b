#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvanta::shell {

// The async runtime: worker threads for asynchronous commands and the
// long-lived tasks (socket pumps, stream readers, timers) that never block the
// event-loop thread.
class AsyncRuntime {
 public:
  AsyncRuntime();
  ~AsyncRuntime();

  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  void spawn(std::function<void()> task);
  // Runs `task` on the one ordered worker: after every task given to it
  // before, and never beside another of them.
  void spawnOrdered(std::function<void()> task);
  // Runs `task` on the worker of `lane`: after every task given to that lane
  // before, and never beside another of them; other lanes run beside it.
  void spawnInLane(const std::string& lane, std::function<void()> task);
  // Waits for the ordered worker's tasks queued so far to end, and then for
  // the lanes' (which the ordered tasks may have fed).
  void waitForOrdered();
  // Waits for every spawned task to end; used at shutdown and by tests.
  void drain();

 private:
  QThreadPool& lane(const std::string& name);

  QThreadPool pool_;
  QThreadPool ordered_;
  std::mutex lanesLock_;
  // Never removed, so a pool found here stays valid.
  std::unordered_map<std::string, std::unique_ptr<QThreadPool>> lanes_;
};

}  // namespace corvanta::shell

namespace corvanta::shell {

// Queues `task` to run on the event-loop thread (the thread of the
// application object), in the order of the calls that queued it.
void runOnEventLoop(std::function<void()> task);

}  // namespace corvanta::shell
