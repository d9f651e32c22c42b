/*
 * Serves scripted answers on the loopback address: one thread accepts, and a thread per connection
 * reads the request head, records it and plays the pieces of its route. The lists of threads and
 * requests are shared under mutex_, the stop flag and the counter are atomic, and the routes stay
 * unchanged after construction, so they are read without the lock. The destructor depends on its
 * order: raise the flag, wake and join the acceptor, then join the connections.
 */
#include "sse/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace corvanta::testing {

ScriptedHttpServer::ScriptedHttpServer(std::map<std::string, Script> routes)
    : routes_(std::move(routes)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at 0, so the system picks a free one, and getsockname reads it back.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("scripted server: cannot listen");
  port_ = ntohs(address.sin_port);
  // Started last, when the listener and the port are ready for the new thread.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // After this join no connection can be added, and the descriptor is no longer in use when it is
  // closed.
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    // The threads are moved out under the lock but joined without it, because serve takes the same
    // lock to record its request and would otherwise block the join.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

std::string ScriptedHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> ScriptedHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string ScriptedHttpServer::eventStreamHead() {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n\r\n";
}

void ScriptedHttpServer::acceptLoop() {
  while (!stopping_) {
    const int connection = ::accept(listener_, nullptr, nullptr);
    // The shutdown in the destructor makes accept fail, which ends the loop.
    if (connection < 0) return;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] { serve(connection); });
  }
}

void ScriptedHttpServer::serve(int connection) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) {
      ::close(connection);
      return;
    }
    head.append(buffer, std::size_t(got));
  }
  // Cuts before the empty line, so the last header is kept without its line end.
  head.resize(head.find("\r\n\r\n"));
  {
    std::lock_guard lock(mutex_);
    // Recorded before an answer goes out, so a client that has seen one finds its request in the
    // list.
    requests_.push_back(head);
  }
  // For "GET /events?x=1 HTTP/1.1" the path starts at 4 and ends at the next space; the query is
  // then cut off, leaving "/events".
  const std::size_t pathStart = head.find(' ') + 1;
  std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
  path = path.substr(0, path.find('?'));
  auto route = routes_.find(path);
  if (route == routes_.end()) {
    // MSG_NOSIGNAL, here and for the pieces, turns a write to a client that has left into an error
    // instead of a signal that would end the process.
    const std::string missing = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    ::send(connection, missing.data(), missing.size(), MSG_NOSIGNAL);
  } else {
    for (const Piece& piece : route->second.pieces) {
      ::send(connection, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(piece.pauseAfter);
    }
    if (route->second.holdOpen) {
      pollfd watch{connection, POLLIN, 0};
      while (!stopping_) {
        // The wait lasts 50 ms at a time so that the stop flag is noticed. Bytes that the client
        // sends are dropped; an end or an error counts it as gone. A connection ended by the
        // server's own stop is not counted.
        if (::poll(&watch, 1, 50) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0) {
          ++clientsGone_;
          break;
        }
      }
    }
  }
  ::close(connection);
}

}  // namespace corvanta::testing
