/*
 * Lets a second launch pass its command line to the first through a named local socket. The
 * running side calls listen, which takes the name and routes new connections to accept; the later
 * side calls handOver, which sends one length-prefixed message and waits for the acknowledgement.
 * accept gathers bytes until the message is complete, acknowledges it, then runs the handler. Both
 * sides must agree on the name, the socket option, the framing and the acknowledgement.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvanta::platform {

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 5000;
const QByteArray kAck = "ok\n";
// Refuses absurd hand-overs from anything else that connects to the socket.
constexpr qint64 kMaxMessageBytes = 1 << 20;
// An abstract socket: the kernel frees the name with the process, so a crash
// leaves nothing stale behind and two launches can never both hold it.
constexpr auto kServerOptions = QLocalServer::AbstractNamespaceOption;
constexpr auto kSocketOptions = QLocalSocket::AbstractNamespaceOption;

// Abstract sockets carry no file permissions: the peer's user is checked.
bool peerIsThisUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // A failed lookup counts as a different user, so the connection is dropped.
  return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                    &credentials, &size) == 0 &&
         credentials.uid == getuid();
}

// The prefix is four big-endian bytes counting the body alone: a 40-byte body goes out as 00 00 00
// 28 and then the body, 44 bytes in all.
QByteArray encode(const QStringList& arguments, const QString& workingDirectory) {
  QByteArray body;
  QDataStream out(&body, QIODevice::WriteOnly);
  out << workingDirectory << arguments;
  QByteArray framed;
  QDataStream frame(&framed, QIODevice::WriteOnly);
  frame << static_cast<quint32>(body.size());
  return framed + body;
}
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

QString SingleInstance::defaultName(const QString& appId, const QString& dataDir) {
  // Sixteen hex digits keep eight bytes of the hash, so the name's length does not grow with the
  // folder path.
  const QByteArray folder =
      QCryptographicHash::hash(dataDir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return appId + QStringLiteral("-") + QString::number(getuid()) + QStringLiteral("-") +
         QString::fromLatin1(folder);
}

bool SingleInstance::isRunning() const {
  QLocalSocket socket;
  socket.setSocketOptions(kSocketOptions);
  socket.connectToServer(name_);
  // The probe disconnects without sending a byte, so the running instance's handler is not called.
  return socket.waitForConnected(kConnectTimeoutMs);
}

bool SingleInstance::handOver(const QStringList& arguments, const QString& workingDirectory) const {
  QLocalSocket socket;
  socket.setSocketOptions(kSocketOptions);
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(encode(arguments, workingDirectory));
  if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return false;
  // The reply may arrive in pieces; each wait gets the full timeout anew.
  while (socket.bytesAvailable() < kAck.size())
    if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
  return socket.read(kAck.size()) == kAck;
}

bool SingleInstance::listen(SecondInstanceHandler handler) {
  handler_ = std::move(handler);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(kServerOptions);
  if (!server_->listen(name_)) return false;
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // readyRead can fire on a partial message, so the size is peeked at and nothing is consumed
      // until prefix and body are both here; the next signal starts over from the same bytes.
      if (socket->bytesAvailable() < 4) return;
      QDataStream peek(socket->peek(4));
      quint32 size = 0;
      peek >> size;
      if (size > kMaxMessageBytes) {
        socket->abort();
        return;
      }
      if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
      socket->read(4);
      QDataStream in(socket->read(size));
      QString workingDirectory;
      QStringList arguments;
      in >> workingDirectory >> arguments;
      if (in.status() != QDataStream::Ok) {
        socket->abort();
        return;
      }
      // Acknowledged and flushed before the handler runs, so the waiting launch is not held up by
      // the handler's work.
      socket->write(kAck);
      socket->flush();
      if (handler_) handler_(arguments, workingDirectory);
    });
  }
}

}  // namespace corvanta::platform
