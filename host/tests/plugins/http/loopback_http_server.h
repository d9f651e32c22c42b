#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QTcpServer;

namespace corvanta::testing {

// The bytes of a streamed test body: position i holds (i * 31 + 7) % 251, so
// a dropped, repeated or reordered piece shows.
QByteArray patternBytes(std::int64_t from, std::int64_t count);

// A small HTTP/1.1 server on 127.0.0.1 (a free port), on a thread of its own.
// Routes:
//   /echo                  200, the request as JSON {method, target, headers, body(base64)};
//                          also sets a cookie
//   /status/<code>         that status with the reason "Custom Reason" and a text body
//   /redirect/<code>?to=<percent-encoded URL>
//   /loop                  redirects to itself
//   /bytes/<n>             n pattern bytes, written as the socket drains
//   /endless               pattern bytes without end, as the socket drains
//   /cut                   promises 100000 bytes, sends 1000 and closes
//   /stall                 never answers
class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  LoopbackHttpServer();
  ~LoopbackHttpServer();

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  // Body bytes of the streaming routes that the kernel has taken so far.
  std::int64_t streamedBytes() const { return streamed_; }
  std::vector<Request> requests() const;
  // Client connections not yet closed.
  int openConnections() const { return open_; }

 private:
  friend class ServerConnection;
  void record(Request request);

  QThread thread_;
  std::unique_ptr<QObject> context_;
  std::unique_ptr<QTcpServer> server_;  // created and destroyed on thread_
  std::uint16_t port_ = 0;
  std::atomic<std::int64_t> streamed_{0};
  std::atomic<int> open_{0};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace corvanta::testing
