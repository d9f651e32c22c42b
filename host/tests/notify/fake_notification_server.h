#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <mutex>
#include <vector>

namespace corvanta::testing {

// What a notification service was asked to show.
struct ReceivedNotification {
  QString appName;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
};

// A notification service on a bus, served from its own thread so that a
// blocking call from the test's thread gets its answer.
class FakeNotificationServer {
 public:
  FakeNotificationServer(const QString& busAddress, QStringList capabilities);
  ~FakeNotificationServer();

  std::vector<ReceivedNotification> received() const;

 private:
  friend class NotificationService;
  mutable std::mutex mutex_;
  std::vector<ReceivedNotification> received_;
  QStringList capabilities_;
  QThread thread_;
  QString connectionName_;
};

class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit NotificationService(FakeNotificationServer& server) : server_(server) {}

 public slots:
  QStringList GetCapabilities();
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expireTimeout);

 private:
  FakeNotificationServer& server_;
  uint next_ = 1;
};

}  // namespace corvanta::testing
