#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

class QTcpServer;
class QTcpSocket;

namespace corvanta::oauth {

// The limits of one loopback wait.
struct LoopbackLimits {
  int waitMs = 300'000;         // for the one redirect
  int readDeadlineMs = 10'000;  // for each connection's request line
  int maxRequestBytes = 8192;
};

// The page shown to the browser once the redirect has arrived.
QByteArray loopbackAnswer();
// The address the browser asked for: the request line's target on this port
// ("/" when the request has none).
std::string callbackAddress(std::uint16_t port, const QByteArray& request);

// A one-redirect HTTP listener on 127.0.0.1 with a port the system picks.
// Browsers open spare connections and may send slowly, so every connection
// is read on its own with a deadline, one that carries no request is dropped,
// and the first real request is answered and reported; then the listener
// closes, as it does when nothing arrives in time. Lives on a thread with an
// event loop and deletes itself when it ends.
class LoopbackRedirectWait : public QObject {
  Q_OBJECT

 public:
  using OnRedirect = std::function<void(const std::string& callbackUrl)>;

  LoopbackRedirectWait(OnRedirect onRedirect, LoopbackLimits limits, QObject* parent);

  // Binds the listener and starts waiting: the port, or the command's error.
  std::variant<std::uint16_t, std::string> listen();

 private:
  void accept();
  void read(QTcpSocket* connection);
  void settle(QTcpSocket* connection);
  void end();

  OnRedirect onRedirect_;
  LoopbackLimits limits_;
  QTcpServer* server_;
  QTimer waitTimer_;
  std::uint16_t port_ = 0;
  bool answered_ = false;
  bool ended_ = false;
};

}  // namespace corvanta::oauth
