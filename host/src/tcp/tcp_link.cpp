/*
 * Passes writes and upgrade requests from command threads to the pump under one lock. Senders
 * sleep on `room_` until a take frees space or `end` refuses them.
 */
#include "tcp_link.h"

namespace corvanta::tcp {

bool TcpLink::pushWrite(QByteArray bytes) {
  std::unique_lock lock(mutex_);
  // `ended_` belongs in the condition: a full queue is never drained after the end, so a sender
  // would sleep forever.
  room_.wait(lock, [this] { return ended_ || writes_.size() < kWriteCapacity; });
  if (ended_) return false;
  writes_.push_back(std::move(bytes));
  return true;
}

bool TcpLink::pushUpgrade(StartTlsRequest request) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return ended_ || !upgrade_.has_value(); });
  if (ended_) return false;
  upgrade_.emplace(std::move(request));
  return true;
}

std::optional<QByteArray> TcpLink::takeWrite() {
  std::lock_guard lock(mutex_);
  if (writes_.empty()) return std::nullopt;
  QByteArray bytes = std::move(writes_.front());
  writes_.pop_front();
  // Writers and upgraders share `room_`; waking just one could pick a sender whose own queue is
  // still full.
  room_.notify_all();
  return bytes;
}

std::optional<StartTlsRequest> TcpLink::takeUpgrade() {
  std::lock_guard lock(mutex_);
  if (!upgrade_) return std::nullopt;
  std::optional<StartTlsRequest> request = std::move(upgrade_);
  // A moved-from optional still holds a value, so the slot must be cleared explicitly.
  upgrade_.reset();
  room_.notify_all();
  return request;
}

void TcpLink::end() {
  std::deque<QByteArray> dropped;
  std::optional<StartTlsRequest> unanswered;  // its caller learns the pump is gone
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(writes_);
    unanswered.swap(upgrade_);
  }
  room_.notify_all();
}

bool TcpLink::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

}  // namespace corvanta::tcp
