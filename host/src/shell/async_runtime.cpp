#include "async_runtime.h"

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

void AsyncRuntime::waitForOrdered() { ordered_.waitForDone(); }

void AsyncRuntime::drain() {
  ordered_.waitForDone();
  pool_.waitForDone();
}

}  // namespace corvanta::shell

#include <QCoreApplication>

namespace corvanta::shell {

void runOnEventLoop(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

}  // namespace corvanta::shell
