#include "freedesktop_notifier.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace corvanta::notify {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage serviceCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

std::string failureText(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ErrorMessage)
    return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
  return "unexpected reply from the notification service";
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection connection, QString appName,
                                         QString desktopEntry)
    : connection_(std::move(connection)),
      appName_(std::move(appName)),
      desktopEntry_(std::move(desktopEntry)) {}

bool FreedesktopNotifier::serviceReadsBodyMarkup() const {
  const QDBusMessage reply = connection_.call(serviceCall(QStringLiteral("GetCapabilities")),
                                              QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
}

std::optional<std::string> FreedesktopNotifier::show(const Toast& toast) {
  if (!connection_.isConnected())
    return "no D-Bus session: " + connection_.lastError().message().toStdString();
  QString body = QString::fromStdString(toast.body);
  // A service without markup shows the text as it is; escaping there would
  // show the entities instead.
  if (serviceReadsBodyMarkup()) body = body.toHtmlEscaped();

  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
  if (toast.imagePath) {
    const QFileInfo image(QString::fromStdString(*toast.imagePath));
    // A missing picture leaves the notification without one.
    if (image.isFile() && image.isReadable())
      hints.insert(QStringLiteral("image-path"),
                   QUrl::fromLocalFile(image.absoluteFilePath()).toString(QUrl::FullyEncoded));
  }

  QDBusMessage call = serviceCall(QStringLiteral("Notify"));
  // The summary is plain text by the protocol; only the body carries markup.
  call << appName_ << 0u << QString() << QString::fromStdString(toast.title) << body
       << QStringList() << hints << -1;
  const QDBusMessage reply = connection_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return failureText(reply);
  return std::nullopt;
}

Notifier& sessionNotifier() {
  static FreedesktopNotifier notifier(QDBusConnection::sessionBus(), QStringLiteral("Corvanta"),
                                      QStringLiteral("com.corvanta"));
  return notifier;
}

}  // namespace corvanta::notify
