/*
 * Runs one TCP connection on the socket thread, from connecting through optional TLS to its end.
 * `phase_` governs it all: a connection becomes Open once connected or encrypted, Running after
 * `start`, Upgrading during a later handshake, and Ended for good. Reads go to the page in batches
 * and pause when too many messages are undelivered; writes come from the link as the socket
 * drains. The serving methods return at once outside Running, so whoever restores that phase must
 * call them again.
 */
#include "tcp_pump.h"

#include "certificate_policy.h"
#include "shell/async_runtime.h"
#include "socket_thread.h"
#include "tcp_events.h"
#include "tls_client_config.h"

namespace corvanta::tcp {

TcpPump::TcpPump(const std::string& id, shell::Channel channel, std::shared_ptr<TcpLink> link,
                 std::weak_ptr<SocketThread> thread, QList<QSslCertificate> extraRoots,
                 QObject* parent)
    : QObject(parent),
      channel_(std::move(channel)),
      events_(id),
      link_(std::move(link)),
      thread_(std::move(thread)),
      extraRoots_(std::move(extraRoots)),
      socket_(new QSslSocket(this)),
      buffer_(kReadChunk, '\0') {
  link_->pump = this;
  // With a bounded buffer, a pump that stops reading lets TCP flow control hold back the peer.
  socket_->setReadBufferSize(kSocketBuffer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &TcpPump::onTimeout);
  connect(socket_, &QAbstractSocket::connected, this, &TcpPump::onConnected);
  connect(socket_, &QSslSocket::encrypted, this, &TcpPump::onEncrypted);
  connect(socket_, &QSslSocket::sslErrors, this, &TcpPump::onSslErrors);
  connect(socket_, &QAbstractSocket::errorOccurred, this, &TcpPump::onError);
  connect(socket_, &QIODevice::readyRead, this, [this] { readAvailable(); });
  // Plain and encrypted bytes drain separately and both count towards the write window, so either
  // signal may make room.
  connect(socket_, &QIODevice::bytesWritten, this, &TcpPump::serveWrites);
  connect(socket_, &QSslSocket::encryptedBytesWritten, this, &TcpPump::serveWrites);
}

// Also covers a pump deleted with its thread, without `release`; ending the link frees waiting
// senders, and an unset promise tells its waiter.
TcpPump::~TcpPump() {
  if (link_->pump == this) link_->pump = nullptr;
  link_->end();
}

std::future<std::optional<std::string>> TcpPump::open(Target target) {
  target_ = std::move(target);
  auto future = opened_.get_future();
  timer_.start(kTimeoutMs);
  socket_->connectToHost(QString::fromStdString(target_.host), target_.port);
  return future;
}

std::string TcpPump::endpoint() const { return target_.host + ":" + std::to_string(target_.port); }

void TcpPump::onConnected() {
  if (phase_ != Phase::Connecting) return;
  timer_.stop();
  if (!target_.useTls) {
    // Open is not yet Running: arriving bytes stay in the socket until the command has stored the
    // connection and calls `start`.
    phase_ = Phase::Open;
    opened_.set_value(std::nullopt);
    return;
  }
  if (auto cause = invalidServerName(target_.host)) {
    failOpen("invalid TLS server name " + target_.host + ": " + *cause);
    return;
  }
  phase_ = Phase::Handshaking;
  timer_.start(kTimeoutMs);
  beginHandshake(target_.host);
}

void TcpPump::beginHandshake(const std::string& serverName) {
  // Verdicts must belong to this handshake, and the configuration and name must be set before
  // encryption starts.
  sslErrors_.clear();
  policyFaults_.clear();
  policyChecked_ = false;
  verifyName_ = serverName;
  socket_->setSslConfiguration(buildTlsClientConfig(extraRoots_));
  // SNI and the certificate's name check use the host exactly as given.
  socket_->setPeerVerifyName(QString::fromStdString(serverName));
  socket_->startClientEncryption();
}

void TcpPump::onSslErrors(const QList<QSslError>& errors) {
  // Qt's name check also accepts the common name and addresses written as
  // DNS names; the host's own rules decide the name instead.
  sslErrors_ = errors;
  // Keeps the verdict for `tlsCause`. Unless the errors are ignored below, Qt aborts the handshake
  // and the failure arrives in `onError`. A lone Qt name mismatch is ignored when the host's own
  // rules pass.
  policyFaults_ = certificatePolicyFaults(socket_->peerCertificateChain(), verifyName_);
  policyChecked_ = true;
  if (policyFaults_.empty() && errorsBeyondPolicy(errors).isEmpty()) socket_->ignoreSslErrors();
}

void TcpPump::onEncrypted() {
  timer_.stop();
  if (!policyChecked_) {
    // Qt found nothing to report, which does not yet mean the host's rules pass.
    policyFaults_ = certificatePolicyFaults(socket_->peerCertificateChain(), verifyName_);
    policyChecked_ = true;
    if (!policyFaults_.empty()) {
      const std::string cause = refusalCause(policyFaults_, {});
      // Failing here aborts the socket before any application data crosses it.
      if (phase_ == Phase::Handshaking)
        failOpen("TLS handshake to " + endpoint() + " failed: " + cause);
      else if (phase_ == Phase::Upgrading)
        failUpgrade("TLS upgrade failed: " + cause);
      return;
    }
  }
  if (phase_ == Phase::Handshaking) {
    phase_ = Phase::Open;
    opened_.set_value(std::nullopt);
  } else if (phase_ == Phase::Upgrading) {
    phase_ = Phase::Running;
    // The upgrade is answered first; then whatever queued up during the handshake is served.
    upgradeReply_->set_value(std::nullopt);
    upgradeReply_.reset();
    readAvailable();
    serveWrites();
    serveUpgrade();
  }
}

std::string TcpPump::tlsCause() const {
  if (policyChecked_) {
    std::string cause = refusalCause(policyFaults_, sslErrors_);
    if (!cause.empty()) return cause;
  }
  // Reached for failures unrelated to certificates, such as a peer hanging up in mid-handshake.
  return socket_->errorString().toStdString();
}

void TcpPump::onError(QAbstractSocket::SocketError error) {
  switch (phase_) {
    case Phase::Connecting:
      failOpen("tcp_connect(" + endpoint() + ") failed: " + socket_->errorString().toStdString());
      return;
    case Phase::Handshaking:
      failOpen("TLS handshake to " + endpoint() + " failed: " + tlsCause());
      return;
    case Phase::Upgrading:
      failUpgrade("TLS upgrade failed: " + tlsCause());
      return;
    case Phase::Open:
    case Phase::Running: {
      // An orderly close by the peer leaves `pendingFailure_` unset, so the page gets "close"
      // without "error". While still Open, the outcome is only recorded and `start` acts on it.
      if (error == QAbstractSocket::RemoteHostClosedError) {
        peerClosed_ = true;
      } else {
        pendingFailure_ = "read failed: " + socket_->errorString().toStdString();
      }
      if (phase_ == Phase::Running) finishAfterPeerClosed();
      return;
    }
    case Phase::Ended:
      return;
  }
}

void TcpPump::finishAfterPeerClosed() {
  // Qt detects the end only once its bounded buffer has room, so what is left
  // to hand over is at most that buffer.
  readAvailable(true);
  end(pendingFailure_);
}

void TcpPump::onTimeout() {
  // Failing sets the phase to Ended, so at most one of these branches runs.
  if (phase_ == Phase::Connecting) failOpen("tcp_connect(" + endpoint() + ") timed out");
  if (phase_ == Phase::Handshaking) failOpen("TLS handshake to " + endpoint() + " timed out");
  if (phase_ == Phase::Upgrading) failUpgrade("TLS upgrade timed out");
}

void TcpPump::failOpen(const std::string& text) {
  phase_ = Phase::Ended;
  // The failure is the answer to the connect command; the page's channel gets no "close", as the
  // connection never opened.
  opened_.set_value(text);
  release();
}

void TcpPump::failUpgrade(const std::string& text) {
  // A failed handshake leaves the stream unusable, so the command is answered and the connection
  // then ends with the same text.
  upgradeReply_->set_value(text);
  upgradeReply_.reset();
  end(text);
}

void TcpPump::start() {
  if (phase_ != Phase::Open) return;
  phase_ = Phase::Running;
  // The peer may have gone between opening and this call, and that signal will not come again.
  if (peerClosed_ || pendingFailure_ || socket_->state() != QAbstractSocket::ConnectedState) {
    finishAfterPeerClosed();
    return;
  }
  readAvailable();
  serveWrites();
  serveUpgrade();
}

void TcpPump::shutdown() {
  if (phase_ == Phase::Ended) return;
  end();
}

void TcpPump::readAvailable(bool ignoreBackPressure) {
  if (phase_ != Phase::Running) return;
  // The limit counts messages, not bytes. What is not read waits in the socket until `delivered`
  // resumes the loop.
  while (ignoreBackPressure || inFlight_ + static_cast<int>(batch_.size()) < kMaxInFlight) {
    const qint64 n = socket_->read(buffer_.data(), kReadChunk);
    if (n <= 0) break;
    events_.data(batch_, buffer_.constData(), static_cast<std::size_t>(n));
  }
  if (batch_.empty()) return;
  // Must be read before `sendBatch` empties the batch.
  const int count = static_cast<int>(batch_.size());
  inFlight_ += count;
  sendBatch();
  // Queued behind the messages themselves: when it runs, the event loop has
  // handed them on towards the page.
  shell::runOnEventLoop([thread = thread_, link = link_, count] {
    // The weak pointer keeps a pending callback from prolonging the socket thread's life, and the
    // link tells whether the pump still exists.
    if (auto socketThread = thread.lock())
      socketThread->post([link, count] {
        if (link->pump) link->pump->delivered(count);
      });
  });
}

void TcpPump::delivered(int count) {
  inFlight_ -= count;
  readAvailable();
}

void TcpPump::serveWrites() {
  if (phase_ != Phase::Running) return;
  // Beyond the window, data stays in the link's queue; once that is full, `pushWrite` blocks and
  // the page feels the slow peer.
  while (socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < kWriteWindow) {
    std::optional<QByteArray> bytes = link_->takeWrite();
    if (!bytes) return;
    if (bytes->isEmpty()) continue;
    // A short write is treated as fatal, since skipping the rest would corrupt the stream.
    if (socket_->write(*bytes) != bytes->size()) {
      end("write failed: " + socket_->errorString().toStdString());
      return;
    }
  }
}

void TcpPump::serveUpgrade() {
  if (phase_ != Phase::Running) return;
  std::optional<StartTlsRequest> request = link_->takeUpgrade();
  if (!request) return;
  if (socket_->isEncrypted()) {
    // Refusals answer the request but leave the connection running.
    request->reply.set_value("starttls: already TLS");
    return;
  }
  if (auto cause = invalidServerName(request->host)) {
    request->reply.set_value("invalid SNI " + request->host + ": " + *cause);
    return;
  }
  // Until the handshake ends nothing else is served.
  phase_ = Phase::Upgrading;
  // Held until `onEncrypted` or `failUpgrade` answers; if the pump is destroyed first, the waiting
  // command sees a broken promise.
  upgradeReply_ = std::move(request->reply);
  timer_.start(kTimeoutMs);
  beginHandshake(request->host);
}

void TcpPump::sendBatch() {
  // A page that has gone drops the messages; the pump carries on.
  channel_.sendTexts(batch_);
  batch_.clear();
}

void TcpPump::end(const std::optional<std::string>& error) {
  // Senders are refused before the page hears of the end, so a call the page
  // makes on "close" already answers "closed".
  release();
  // "error" comes before "close" in the same batch, so "close" is the last message.
  if (error) events_.error(batch_, *error);
  events_.close(batch_);
  sendBatch();
}

void TcpPump::release() {
  // Ended is set first because aborting may emit signals that re-enter this object, and the
  // handlers then do nothing.
  phase_ = Phase::Ended;
  timer_.stop();
  if (link_->pump == this) link_->pump = nullptr;
  link_->end();
  socket_->abort();
  // Deletion is deferred since this often runs inside a signal of the socket, a child of this
  // object; callers up the stack can still read `phase_`.
  deleteLater();
}

}  // namespace corvanta::tcp
