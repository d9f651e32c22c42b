#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace corvanta::platform {

// The desktop session ending (the user logging out, the system shutting
// down) reaches the process as SIGTERM. The signal handler only writes one
// byte to a pipe; the callback runs later on the event loop, where it may
// start the orderly exit like any other quit.
class SessionEndWatcher : public QObject {
 public:
  explicit SessionEndWatcher(std::function<void()> onSessionEnd, QObject* parent = nullptr);
  ~SessionEndWatcher() override;

  SessionEndWatcher(const SessionEndWatcher&) = delete;
  SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

 private:
  std::function<void()> onSessionEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace corvanta::platform
