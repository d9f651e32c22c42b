#pragma once

#include "notifier.h"

#include <QDBusConnection>
#include <QString>

namespace corvanta::notify {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on a D-Bus connection. The text is the
// sender's: markup in the body is escaped wherever the service would
// interpret it, so a message cannot add links or images.
class FreedesktopNotifier : public Notifier {
 public:
  FreedesktopNotifier(QDBusConnection connection, QString appName, QString desktopEntry);

  std::optional<std::string> show(const Toast& toast) override;

  static constexpr int kCallTimeoutMs = 5000;

 private:
  bool serviceReadsBodyMarkup() const;

  QDBusConnection connection_;
  QString appName_;
  QString desktopEntry_;
};

// The application's notifier on the session bus.
Notifier& sessionNotifier();

}  // namespace corvanta::notify
