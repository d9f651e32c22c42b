#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

class QNetworkAccessManager;

namespace corvanta::http {

// One thread with its own event loop that owns the network stack. Command
// threads have no event loop, so they hand work over and wait for it; every
// Qt network object is created, used and destroyed on this thread.
class NetworkThread {
 public:
  NetworkThread();
  ~NetworkThread();

  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Runs `work` on the network thread and returns its result. Never call it
  // from the network thread itself.
  template <typename Work>
  auto call(Work work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    post([&task] { task(); });
    return result.get();
  }

  // Queues `work` without waiting; it runs unless the thread has stopped.
  void post(std::function<void()> work);

  // Valid on the network thread only.
  QNetworkAccessManager& manager() { return *manager_; }

 private:
  void startOnce();

  std::once_flag started_;
  QThread thread_;
  std::unique_ptr<QObject> context_;                // lives on thread_
  std::unique_ptr<QNetworkAccessManager> manager_;  // created and destroyed on thread_
};

}  // namespace corvanta::http
