#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvanta::testing {

// A plain HTTP server on 127.0.0.1 whose answers are scripts: for each path,
// byte pieces written in order with a pause after each, then the connection
// closes (or stays open until the client leaves). One thread per connection.
class ScriptedHttpServer {
 public:
  struct Piece {
    std::string bytes;
    std::chrono::milliseconds pauseAfter{0};
  };
  struct Script {
    std::vector<Piece> pieces;
    bool holdOpen = false;  // keep the connection until the client closes it
  };

  explicit ScriptedHttpServer(std::map<std::string, Script> routes);
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  // The head of every request received (request line and headers), in order.
  std::vector<std::string> requests() const;
  // Held-open connections whose client has gone.
  int clientsGone() const { return clientsGone_; }

  // The head of a 200 event-stream answer that ends when the connection does.
  static std::string eventStreamHead();

 private:
  void acceptLoop();
  void serve(int connection);

  std::map<std::string, Script> routes_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic_bool stopping_{false};
  std::atomic<int> clientsGone_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<std::string> requests_;
};

}  // namespace corvanta::testing
