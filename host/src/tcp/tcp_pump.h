#pragma once

#include "shell/channel.h"
#include "tcp_events.h"
#include "tcp_link.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::tcp {

class SocketThread;

// One connection's socket and the work around it: opening (TCP, then TLS
// when asked), moving bytes both ways, STARTTLS and the end. Lives on the
// socket thread; commands reach it only through its link.
class TcpPump : public QObject {
 public:
  static constexpr qint64 kReadChunk = 16384;
  // What Qt may hold unread for the pump. Each wake-up then finds many chunks
  // waiting, which go to the page as one delivery; while the page lags, Qt
  // stops reading at this bound and TCP pushes back on the peer.
  static constexpr qint64 kSocketBuffer = 16 * kReadChunk;
  // Back-pressure towards the page: reading stops while this many data
  // messages have not yet passed the event loop on their way to the page.
  static constexpr int kMaxInFlight = 64;
  // Queued writes move into the socket while less than this waits there.
  static constexpr qint64 kWriteWindow = 256 * 1024;
  static constexpr int kTimeoutMs = 20000;

  struct Target {
    std::string host;
    std::uint16_t port;
    bool useTls;
  };

  TcpPump(const std::string& id, shell::Channel channel, std::shared_ptr<TcpLink> link,
          std::weak_ptr<SocketThread> thread, QList<QSslCertificate> extraRoots, QObject* parent);
  ~TcpPump() override;

  // Opens the connection; the future holds none once it is usable, else the
  // error text. Nothing is read until start().
  std::future<std::optional<std::string>> open(Target target);
  void start();
  // The table entry was closed or replaced.
  void shutdown();
  void serveWrites();
  void serveUpgrade();
  // `count` data messages have passed the event loop.
  void delivered(int count);

 private:
  enum class Phase { Connecting, Handshaking, Open, Running, Upgrading, Ended };

  void onConnected();
  void onEncrypted();
  void onSslErrors(const QList<QSslError>& errors);
  void onError(QAbstractSocket::SocketError error);
  void onTimeout();
  void readAvailable(bool ignoreBackPressure = false);
  void finishAfterPeerClosed();
  void failOpen(const std::string& text);
  void failUpgrade(const std::string& text);
  void beginHandshake(const std::string& serverName);
  std::string tlsCause() const;
  std::string endpoint() const;
  // Sends what `batch_` holds, in order, as one delivery, and clears it.
  void sendBatch();
  // Ends the pump: refuses further senders, then sends `error` (if any) and
  // "close" on the channel.
  void end(const std::optional<std::string>& error = std::nullopt);
  // Drops the socket and the pump without a word to the page.
  void release();

  const shell::Channel channel_;
  const TcpEvents events_;  // the connection id is in each of its messages
  const std::shared_ptr<TcpLink> link_;
  const std::weak_ptr<SocketThread> thread_;
  const QList<QSslCertificate> extraRoots_;
  Target target_{};
  Phase phase_ = Phase::Connecting;
  QSslSocket* socket_;  // a child of this pump
  QTimer timer_;
  QByteArray buffer_;
  shell::ChannelTexts batch_;
  QList<QSslError> sslErrors_;
  // The host's own verdict on the peer's chain for `verifyName_`.
  std::string verifyName_;
  std::vector<std::string> policyFaults_;
  bool policyChecked_ = false;
  int inFlight_ = 0;
  bool peerClosed_ = false;
  std::optional<std::string> pendingFailure_;  // met before start()
  std::promise<std::optional<std::string>> opened_;
  std::optional<std::promise<std::optional<std::string>>> upgradeReply_;
};

}  // namespace corvanta::tcp
