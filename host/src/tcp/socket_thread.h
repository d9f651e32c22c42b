#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace corvanta::tcp {

// The thread that owns every socket, with its own event loop: command threads
// have none, so they hand work over. Pumps are children of `context()` and
// go with it when the thread stops.
class SocketThread {
 public:
  SocketThread();
  ~SocketThread();

  SocketThread(const SocketThread&) = delete;
  SocketThread& operator=(const SocketThread&) = delete;

  // Queues `work` onto the thread, in the order of the calls.
  void post(std::function<void()> work);
  QObject* context() const { return context_.get(); }

 private:
  QThread thread_;
  std::unique_ptr<QObject> context_;
};

}  // namespace corvanta::tcp
