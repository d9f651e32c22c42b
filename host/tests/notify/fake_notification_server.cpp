/*
 * Plays the desktop's notification service on a given bus and records what it is asked to show.
 * The service object lives on a separate thread with its own event loop, while the test reads
 * copies of the records under a mutex. The constructor returns only once the name is registered,
 * so a client can call straight away.
 */
#include "notify/fake_notification_server.h"

#include <QMetaObject>

#include <stdexcept>

namespace corvanta::testing {

FakeNotificationServer::FakeNotificationServer(const QString& busAddress, QStringList capabilities)
    : capabilities_(std::move(capabilities)),
      connectionName_(
          QStringLiteral("fake-notifications-%1").arg(reinterpret_cast<quintptr>(this))) {
  thread_.start();
  bool registered = false;
  auto* service = new NotificationService(*this);
  // The object has no parent, since Qt cannot move a child to another thread on its own. It is
  // deleted through the thread's finished signal.
  service->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, service, &QObject::deleteLater);
  // Blocking keeps the captured locals alive while the other thread uses them, and makes
  // `registered` final before it is read.
  QMetaObject::invokeMethod(
      service,
      [&, service] {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
        registered = bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service,
                                        QDBusConnection::ExportAllSlots) &&
                     bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
      },
      Qt::BlockingQueuedConnection);
  if (!registered) throw std::runtime_error("could not register the fake notification service");
}

FakeNotificationServer::~FakeNotificationServer() {
  QDBusConnection::disconnectFromBus(connectionName_);
  thread_.quit();
  thread_.wait();
}

std::vector<ReceivedNotification> FakeNotificationServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

QStringList NotificationService::GetCapabilities() { return server_.capabilities_; }

uint NotificationService::Notify(const QString& appName, uint, const QString&,
                                 const QString& summary, const QString& body,
                                 const QStringList& actions, const QVariantMap& hints, int) {
  std::lock_guard lock(server_.mutex_);
  server_.received_.push_back({appName, summary, body, actions, hints});
  // The replaced id is ignored, so each call adds a record and gets a new id: 1, 2, 3 and so on.
  return next_++;
}

}  // namespace corvanta::testing
