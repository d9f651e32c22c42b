/*
 * Runs a scripted HTTP server for client tests. Each accepted socket gets a ServerConnection,
 * which buffers input until one request is complete, records it and picks an answer by path. The
 * listening server and its connections live on thread_, so parsing and answering need no locks.
 * The test's own thread sees the atomic counters, the request list behind mutex_, and port_, which
 * is set before the constructor returns. Short answers go out in one write, while streamed ones
 * advance from the socket's bytesWritten signals.
 */
#include "loopback_http_server.h"

#include <nlohmann/json.hpp>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace corvanta::testing {

// Each byte depends only on its absolute position, so a body built in pieces joins up:
// patternBytes(65536, n) carries on where patternBytes(0, 65536) ended. Position 0 holds 7, and
// position 8 holds 255 % 251 = 4.
QByteArray patternBytes(std::int64_t from, std::int64_t count) {
  QByteArray bytes(count, Qt::Uninitialized);
  for (std::int64_t i = 0; i < count; ++i)
    bytes[static_cast<qsizetype>(i)] = static_cast<char>(((from + i) * 31 + 7) % 251);
  return bytes;
}

// One client connection: parses one request, answers it, closes.
class ServerConnection : public QObject {
 public:
  // The socket is the QObject parent, so this object lives exactly as long as the socket and needs
  // no delete of its own.
  ServerConnection(QTcpSocket* socket, LoopbackHttpServer& server)
      : QObject(socket), socket_(socket), server_(server) {
    connect(socket, &QTcpSocket::readyRead, this, &ServerConnection::onReadable);
    connect(socket, &QTcpSocket::bytesWritten, this, &ServerConnection::onWritten);
    ++server_.open_;
    connect(socket, &QTcpSocket::disconnected, this, [this] {
      --server_.open_;
      // The socket is still emitting disconnected here, so its deletion has to wait for the event
      // loop.
      socket_->deleteLater();
    });
  }

 private:
  static constexpr std::int64_t kPiece = 64 * 1024;

  // A request may arrive in any number of chunks. Until the blank line and the whole body are in,
  // each call returns early and the next one parses the grown buffer from the start.
  void onReadable() {
    buffer_ += socket_->readAll();
    if (answered_) return;
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    LoopbackHttpServer::Request request;
    // "GET /echo HTTP/1.1" gives "GET" and "/echo"; value() yields an empty array where a part is
    // missing instead of reading out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0).toStdString();
    request.target = first.value(1).toStdString();
    // Stays 0 without a Content-Length header, so such a request is complete at the blank line.
    std::int64_t length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      const QByteArray name = lines[i].left(colon).trimmed();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
      request.headers.emplace_back(name.toStdString(), value.toStdString());
    }
    // The 4 is the "\r\n\r\n" itself: with end at 60 and a length of 10, parsing waits for 74
    // bytes.
    if (buffer_.size() < end + 4 + length) return;
    answered_ = true;
    const QByteArray body = buffer_.mid(end + 4, length);
    // Recorded before the answer, so a client that has its reply finds the request in requests().
    // A /stall request is recorded too.
    server_.record(request);
    answer(request, body);
  }

  void answer(const LoopbackHttpServer::Request& request, const QByteArray& body) {
    // The placeholder host makes the target a full URL, so path() leaves out the query:
    // "/echo?a=1" still takes the /echo route.
    const QUrl target(QString::fromStdString("http://x" + request.target));
    const QString path = target.path();
    if (path == "/echo") {
      nlohmann::json headers = nlohmann::json::array();
      // Name and value pairs in an array, not an object, keep the order and any repeated header.
      for (const auto& [name, value] : request.headers) headers.push_back({name, value});
      const nlohmann::json echo = {{"method", request.method},
                                   {"target", request.target},
                                   {"headers", headers},
                                   {"body", body.toBase64().toStdString()}};
      respond(200, "OK",
              "Content-Type: application/json\r\nX-Reply: one\r\n"
              "Set-Cookie: session=secret; Path=/\r\n",
              QByteArray::fromStdString(echo.dump()));
    } else if (path.startsWith("/status/")) {
      const int code = path.mid(8).toInt();
      const QByteArray extra = code == 401 ? "WWW-Authenticate: Basic realm=\"test\"\r\n" : "";
      respond(code, "Custom Reason", extra,
              code == 204 || code == 304 ? QByteArray() : "status " + QByteArray::number(code));
    } else if (path.startsWith("/redirect/")) {
      // Undoes the percent encoding: to=%2Fecho is sent as "Location: /echo".
      const QByteArray to = QUrlQuery(target).queryItemValue("to", QUrl::FullyDecoded).toUtf8();
      respond(path.mid(10).toInt(), "Moved", "Location: " + to + "\r\n", "moved");
    } else if (path == "/loop") {
      respond(302, "Found", "Location: /loop\r\n", "again");
    } else if (path.startsWith("/bytes/")) {
      stream(path.mid(7).toLongLong());
    } else if (path == "/endless") {
      stream(-1);
    } else if (path == "/cut") {
      // disconnectFromHost() closes only after pending data is written, so the 1000 bytes leave
      // before the early end.
      socket_->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + patternBytes(0, 1000));
      socket_->disconnectFromHost();
    } else if (path != "/stall") {
      respond(404, "Not Found", "", "no such route");
    }
  }

  void respond(int code, const QByteArray& reason, const QByteArray& extraHeaders,
               const QByteArray& body) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + " " + reason + "\r\n" +
                      extraHeaders + "Connection: close\r\n";
    // Responses with 204 or 304 carry no body, so they announce no length either.
    if (code != 204 && code != 304)
      head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket_->write(head + "\r\n" + body);
    socket_->disconnectFromHost();
  }

  // Writes the next piece only when the socket has taken the last one, so the
  // count of taken bytes shows how far the client let the server get.
  void stream(std::int64_t total) {
    streamTotal_ = total;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    head += total >= 0 ? "Content-Length: " + QByteArray::number(total) + "\r\n"
                       : QByteArray("Connection: close\r\n");
    socket_->write(head + "\r\n");
    streaming_ = true;
    writePiece();
  }

  // For a total of 100000 the pieces are 65536 and 34464 bytes; the third call finds offset_ at
  // the total and closes. A negative total never meets that test.
  void writePiece() {
    if (streamTotal_ >= 0 && offset_ >= streamTotal_) {
      streaming_ = false;
      socket_->disconnectFromHost();
      return;
    }
    const std::int64_t size =
        streamTotal_ < 0 ? kPiece : std::min<std::int64_t>(kPiece, streamTotal_ - offset_);
    socket_->write(patternBytes(offset_, size));
    offset_ += size;
  }

  // Short answers raise this signal too, hence the streaming_ check. A partly written piece only
  // adds to the count; the next piece waits for an empty write buffer.
  void onWritten(qint64 written) {
    if (!streaming_) return;
    server_.streamed_ += written;
    if (socket_->bytesToWrite() == 0) writePiece();
  }

  QTcpSocket* socket_;
  LoopbackHttpServer& server_;
  QByteArray buffer_;
  bool answered_ = false;
  bool streaming_ = false;
  std::int64_t streamTotal_ = 0;
  std::int64_t offset_ = 0;
};

// context_ belongs to thread_, so functions invoked on it run there. The blocking call makes sure
// server_ and port_ are set before the constructor returns.
LoopbackHttpServer::LoopbackHttpServer() : context_(std::make_unique<QObject>()) {
  context_->moveToThread(&thread_);
  thread_.start();
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        server_ = std::make_unique<QTcpServer>();
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
          // One newConnection signal can stand for several waiting clients, so the queue is
          // drained.
          while (QTcpSocket* socket = server_->nextPendingConnection())
            new ServerConnection(socket, *this);  // owned by the socket
        });
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->serverPort();
      },
      Qt::BlockingQueuedConnection);
}

// The server must be destroyed on the thread it lives on, while that event loop still runs. Its
// remaining sockets are its children and go with it, which ends stalled connections too.
LoopbackHttpServer::~LoopbackHttpServer() {
  QMetaObject::invokeMethod(
      context_.get(), [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::record(Request request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

}  // namespace corvanta::testing
