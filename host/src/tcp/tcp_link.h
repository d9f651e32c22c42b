#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>

namespace corvanta::tcp {

class TcpPump;

// One STARTTLS request: the server name and where its outcome goes (none on
// success, else the error text).
struct StartTlsRequest {
  std::string host;
  std::promise<std::optional<std::string>> reply;
};

// What the commands share with one connection's pump: the bounded write and
// upgrade queues. Senders wait for room; once the pump has ended every sender
// is refused and whatever was queued is dropped.
class TcpLink {
 public:
  static constexpr std::size_t kWriteCapacity = 64;

  // False when the pump has ended.
  bool pushWrite(QByteArray bytes);
  bool pushUpgrade(StartTlsRequest request);

  std::optional<QByteArray> takeWrite();
  std::optional<StartTlsRequest> takeUpgrade();

  void end();
  bool ended() const;

  // The pump serving this link; read and written on the socket thread only.
  TcpPump* pump = nullptr;

 private:
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<QByteArray> writes_;
  std::optional<StartTlsRequest> upgrade_;
  bool ended_ = false;
};

}  // namespace corvanta::tcp
