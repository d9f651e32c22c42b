/*
 * Starts a dbus-daemon for tests, keeps the address and process id it prints, and ends it with
 * SIGTERM.
 */
#include "notify/private_session_bus.h"

#include <QProcess>

#include <csignal>
#include <stdexcept>

namespace corvanta::testing {

PrivateSessionBus::PrivateSessionBus() {
  QProcess daemon;
  daemon.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--fork"),
                QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
  // With --fork the started process exits while the daemon lives on in the background, so a clean
  // exit means success and the printed pid is what the destructor needs.
  if (!daemon.waitForFinished(10'000) || daemon.exitCode() != 0)
    throw std::runtime_error("dbus-daemon did not start");
  const QStringList lines =
      QString::fromUtf8(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  if (lines.size() < 2) throw std::runtime_error("dbus-daemon printed no address");
  address_ = lines[0].trimmed();
  pid_ = lines[1].trimmed().toLongLong();
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGTERM);
}

}  // namespace corvanta::testing
