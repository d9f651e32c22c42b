#pragma once

#include <QString>

namespace corvanta::testing {

// A D-Bus session daemon of the test's own, ended with the object.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const QString& address() const { return address_; }

 private:
  QString address_;
  qint64 pid_ = 0;
};

}  // namespace corvanta::testing
