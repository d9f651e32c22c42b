#include "tcp_state.h"

#include "tcp_pump.h"

#include <optional>

namespace corvanta::tcp {

TcpConnection::TcpConnection(std::shared_ptr<TcpLink> link, std::string window,
                             std::weak_ptr<SocketThread> thread)
    : link_(std::move(link)), window_(std::move(window)), thread_(std::move(thread)) {}

TcpConnection::~TcpConnection() {
  if (!link_) return;  // moved from
  if (auto thread = thread_.lock())
    thread->post([link = link_] {
      if (link->pump) link->pump->shutdown();
    });
}

TcpState::TcpState(QList<QSslCertificate> extraRoots)
    : extraRoots_(std::move(extraRoots)), thread_(std::make_shared<SocketThread>()) {}

TcpState::~TcpState() {
  {
    std::lock_guard lock(mutex_);
    connections_.clear();
  }
  thread_.reset();
}

void TcpState::insert(const std::string& id, TcpConnection connection) {
  std::optional<TcpConnection> replaced;
  {
    std::lock_guard lock(mutex_);
    auto [found, inserted] = connections_.try_emplace(id, std::move(connection));
    if (!inserted) {
      replaced.emplace(std::move(found->second));
      found->second = std::move(connection);
    }
  }
}

std::shared_ptr<TcpLink> TcpState::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = connections_.find(id);
  return found == connections_.end() ? nullptr : found->second.link();
}

void TcpState::remove(const std::string& id) {
  std::optional<TcpConnection> removed;
  {
    std::lock_guard lock(mutex_);
    auto found = connections_.find(id);
    if (found == connections_.end()) return;
    removed.emplace(std::move(found->second));
    connections_.erase(found);
  }
}

void TcpState::releaseWindow(const std::string& window) {
  std::vector<TcpConnection> released;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (it->second.window() == window) {
        released.push_back(std::move(it->second));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace corvanta::tcp
