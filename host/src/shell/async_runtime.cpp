#include "async_runtime.h"

#include <vector>

namespace corvanta::shell {

namespace {
// Long-lived tasks hold a worker each, so the pool must not be bounded by the
// core count the way a compute pool would be.
constexpr int kMaxWorkers = 256;
}  // namespace

AsyncRuntime::AsyncRuntime() {
  pool_.setMaxThreadCount(kMaxWorkers);
  // One thread takes the queue's tasks first in, first out; it stays, so a
  // burst of statements does not start a thread each time the queue empties.
  ordered_.setMaxThreadCount(1);
  ordered_.setExpiryTimeout(-1);
}

AsyncRuntime::~AsyncRuntime() { drain(); }

void AsyncRuntime::spawn(std::function<void()> task) { pool_.start(std::move(task)); }

void AsyncRuntime::spawnOrdered(std::function<void()> task) { ordered_.start(std::move(task)); }

void AsyncRuntime::spawnInLane(const std::string& name, std::function<void()> task) {
  lane(name).start(std::move(task));
}

QThreadPool& AsyncRuntime::lane(const std::string& name) {
  std::lock_guard lock(lanesLock_);
  std::unique_ptr<QThreadPool>& found = lanes_[name];
  if (!found) {
    // One thread, first in first out; it ends after the pool's idle timeout,
    // so a lane used once (a database opened briefly) keeps no thread.
    found = std::make_unique<QThreadPool>();
    found->setMaxThreadCount(1);
  }
  return *found;
}

void AsyncRuntime::waitForOrdered() {
  ordered_.waitForDone();
  std::vector<QThreadPool*> lanes;
  {
    std::lock_guard lock(lanesLock_);
    for (auto& [name, pool] : lanes_) lanes.push_back(pool.get());
  }
  for (QThreadPool* pool : lanes) pool->waitForDone();
}

void AsyncRuntime::drain() {
  waitForOrdered();
  pool_.waitForDone();
}

}  // namespace corvanta::shell

#include <QCoreApplication>

namespace corvanta::shell {

void runOnEventLoop(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

}  // namespace corvanta::shell
