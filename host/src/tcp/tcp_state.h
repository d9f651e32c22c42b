#pragma once

#include "socket_thread.h"
#include "tcp_link.h"

#include <QList>
#include <QSslCertificate>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvanta::tcp {

// One table entry. Dropping it (close, replacement, the page going away)
// tells its pump to send "close" and end.
class TcpConnection {
 public:
  TcpConnection(std::shared_ptr<TcpLink> link, std::string window,
                std::weak_ptr<SocketThread> thread);
  ~TcpConnection();
  TcpConnection(TcpConnection&&) noexcept = default;
  TcpConnection& operator=(TcpConnection&&) noexcept = default;

  const std::shared_ptr<TcpLink>& link() const { return link_; }
  const std::string& window() const { return window_; }

 private:
  std::shared_ptr<TcpLink> link_;
  std::string window_;  // the page that opened it
  std::weak_ptr<SocketThread> thread_;
};

// The open connections by the page's id (exact text), and the thread that
// owns their sockets. The lock covers one map operation; entries that leave
// the table are dropped after it is released.
class TcpState {
 public:
  // `extraRoots` are trusted besides the compiled-in roots; only test
  // executables pass any.
  explicit TcpState(QList<QSslCertificate> extraRoots = {});
  ~TcpState();

  const std::shared_ptr<SocketThread>& thread() const { return thread_; }
  const QList<QSslCertificate>& extraRoots() const { return extraRoots_; }

  void insert(const std::string& id, TcpConnection connection);
  std::shared_ptr<TcpLink> find(const std::string& id) const;
  void remove(const std::string& id);
  // Closes every connection that the page in `window` opened.
  void releaseWindow(const std::string& window);

 private:
  const QList<QSslCertificate> extraRoots_;
  std::shared_ptr<SocketThread> thread_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, TcpConnection> connections_;
};

}  // namespace corvanta::tcp
