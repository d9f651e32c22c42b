/*
 * Serves a single browser redirect on a loopback port and reports the address that was requested.
 * Accepted sockets collect bytes separately, and a line end, the size limit, a deadline, a
 * disconnect or an error leads to settle(). There the first connection with data is answered and
 * reported, which ends the wait; the overall timer and accept errors end it as well. Everything
 * runs through signals on the object's own thread, so plain flags are enough to guard against
 * repeated calls.
 */
#include "loopback_redirect_wait.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <iostream>

namespace corvanta::oauth {

namespace {

constexpr const char* kSignedInPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Signed in</title></head>"
    "<body style=\"font-family:system-ui,sans-serif;text-align:center;padding:48px;color:#333\">"
    "<h1>Signed in</h1><p>You can close this window and return to Corvanta.</p></body></html>";

// What a connection has read so far; kept on the socket itself.
constexpr const char* kReceived = "corvanta.received";
constexpr const char* kSettled = "corvanta.settled";

void logLine(const std::string& text) { std::cerr << "[oauth-loopback] " << text << '\n'; }

}  // namespace

QByteArray loopbackAnswer() {
  const QByteArray body(kSignedInPage);
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string callbackAddress(std::uint16_t port, const QByteArray& request) {
  // The request line splits into method, target and version: "GET /cb?code=1 HTTP/1.1" yields
  // "/cb?code=1".
  const QStringList pieces =
      QString::fromUtf8(request).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString target = pieces.size() >= 2 ? pieces[1] : QStringLiteral("/");
  return "http://127.0.0.1:" + std::to_string(port) + target.toStdString();
}

LoopbackRedirectWait::LoopbackRedirectWait(OnRedirect onRedirect, LoopbackLimits limits,
                                           QObject* parent)
    : QObject(parent),
      onRedirect_(std::move(onRedirect)),
      limits_(limits),
      server_(new QTcpServer(this)) {
  waitTimer_.setSingleShot(true);
  connect(&waitTimer_, &QTimer::timeout, this, [this] {
    logLine("timed out waiting for redirect — dropping listener");
    end();
  });
  connect(server_, &QTcpServer::newConnection, this, &LoopbackRedirectWait::accept);
  connect(server_, &QTcpServer::acceptError, this, [this] {
    logLine("accept failed: " + server_->errorString().toStdString());
    end();
  });
}

std::variant<std::uint16_t, std::string> LoopbackRedirectWait::listen() {
  // Port 0 asks the system for a free port, which is read back afterwards. On either error the
  // object stays alive and the caller must delete it.
  if (!server_->listen(QHostAddress::LocalHost, 0))
    return "oauth_loopback_listen: bind failed: " + server_->errorString().toStdString();
  port_ = server_->serverPort();
  if (port_ == 0) return std::string("oauth_loopback_listen: local_addr failed: no port bound");
  // Started once and not renewed by connections, so the default limit is five minutes for the
  // whole wait.
  waitTimer_.start(limits_.waitMs);
  return port_;
}

void LoopbackRedirectWait::accept() {
  while (QTcpSocket* connection = server_->nextPendingConnection()) {
    // The server owns its sockets by default; this ties them to the wait instead.
    connection->setParent(this);
    // Being a child of the socket, the timer goes away with it.
    auto* deadline = new QTimer(connection);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, connection, [this, connection] { settle(connection); });
    connect(connection, &QTcpSocket::readyRead, connection,
            [this, connection] { read(connection); });
    connect(connection, &QTcpSocket::disconnected, connection,
            [this, connection] { settle(connection); });
    connect(connection, &QTcpSocket::errorOccurred, connection,
            [this, connection](QAbstractSocket::SocketError error) {
              if (error != QAbstractSocket::RemoteHostClosedError)
                logLine("read failed: " + connection->errorString().toStdString());
              settle(connection);
            });
    deadline->start(limits_.readDeadlineMs);
    // Bytes that came in before readyRead was connected may not signal again, so they are fetched
    // now.
    read(connection);
  }
}

void LoopbackRedirectWait::read(QTcpSocket* connection) {
  QByteArray received = connection->property(kReceived).toByteArray();
  // Asks for no more than the room left: with 8000 of 8192 bytes held, at most 192 are taken.
  received += connection->read(limits_.maxRequestBytes - received.size());
  connection->setProperty(kReceived, received);
  // The request line is all that is needed.
  if (received.contains('\n') || received.size() >= limits_.maxRequestBytes) settle(connection);
}

void LoopbackRedirectWait::settle(QTcpSocket* connection) {
  if (answered_ || connection->property(kSettled).toBool()) return;
  // Set before abort(), which can emit disconnected and re-enter this method.
  connection->setProperty(kSettled, true);
  const QByteArray request = connection->property(kReceived).toByteArray();
  if (request.isEmpty()) {
    // A spare connection, or a client that never spoke: not the redirect.
    connection->abort();
    connection->deleteLater();
    return;
  }
  // Set before writing, since flushing or closing may raise signals that lead back here.
  answered_ = true;
  connection->write(loopbackAnswer());
  connection->flush();
  connection->disconnectFromHost();  // sends the rest, then closes
  onRedirect_(callbackAddress(port_, request));
  end();
}

void LoopbackRedirectWait::end() {
  // Several paths lead here, so just the first call closes the server and schedules the deletion.
  if (ended_) return;
  ended_ = true;
  waitTimer_.stop();
  server_->close();
  for (QTcpSocket* other : findChildren<QTcpSocket*>()) {
    // Aborting this socket would discard the part of the page not yet sent.
    if (other->state() == QAbstractSocket::ClosingState) continue;  // the answer still going out
    other->abort();
  }
  // Kept until the answer has left, then gone.
  QTimer::singleShot(5'000, this, [this] { deleteLater(); });
}

}  // namespace corvanta::oauth
