/*
 * Asks the Secret Service over the session bus which items carry a given user and server, and
 * sorts the reply into a match kind. One blocking SearchItems call does the work; bus errors, the
 * shape of the reply and the two returned path lists are then checked in that order. No secret is
 * read, only object paths.
 */
#include "secret_service_search.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>

namespace corvanta::keychain {

namespace {

using Attributes = QMap<QString, QString>;

constexpr int kTimeoutMs = 10000;

}  // namespace

SecretServiceMatch search_secret_service(const std::string& service, const std::string& user,
                                         std::string& error) {
  // Qt can marshal this map into a D-Bus argument only once the type is registered, so this has to
  // come before the call is built.
  qDBusRegisterMetaType<Attributes>();
  // The attributes QtKeychain stores its items with.
  const Attributes attributes{{QStringLiteral("user"), QString::fromStdString(user)},
                              {QStringLiteral("server"), QString::fromStdString(service)}};
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
      QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
  call << QVariant::fromValue(attributes);
  // Blocks without turning any event loop.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    const QString name = reply.errorName();
    // Both names mean that nobody owns the service's bus name, which is not a failed search, so
    // `error` stays untouched.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
      return SecretServiceMatch::NoService;
    error = (name + QLatin1String(": ") + reply.errorMessage()).toStdString();
    return SecretServiceMatch::Failed;
  }
  const QList<QVariant> out = reply.arguments();
  if (out.size() != 2) {
    error = "unexpected answer to SearchItems";
    return SecretServiceMatch::Failed;
  }
  const auto paths = [](const QVariant& value) {
    return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
  };
  // The first list holds unlocked items, the second locked ones. With a path in each the result is
  // Unlocked.
  if (!paths(out[0]).isEmpty()) return SecretServiceMatch::Unlocked;
  if (!paths(out[1]).isEmpty()) return SecretServiceMatch::Locked;
  return SecretServiceMatch::None;
}

}  // namespace corvanta::keychain
