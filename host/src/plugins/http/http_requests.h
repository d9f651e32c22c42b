#pragma once

#include "network_thread.h"
#include "outcome.h"
#include "request_spec.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace corvanta::http {

class Exchange;

// The requests in flight, by id. Safe to call from any command thread; each
// call hands its work to the network thread and waits for the answer.
class HttpRequests {
 public:
  // A response nobody asks about for `idleLimit` is dropped, so a page that
  // forgets a body does not hold its connection and buffer for ever.
  explicit HttpRequests(std::chrono::milliseconds idleLimit = std::chrono::minutes(2));
  ~HttpRequests();

  HttpRequests(const HttpRequests&) = delete;
  HttpRequests& operator=(const HttpRequests&) = delete;

  // Sends the request at once and gives its id.
  std::uint64_t start(RequestSpec spec);
  // Waits for the response head.
  Outcome<ResponseHead> head(std::uint64_t id);
  // Waits for the next piece of the body, at most `maxBytes` long.
  Outcome<BodyChunk> read(std::uint64_t id, std::int64_t maxBytes);
  // Aborts and frees the request; an id already gone is not an error.
  void cancel(std::uint64_t id);
  // How many requests are still held, for tests of the freeing paths.
  std::size_t liveCount();

 private:
  static std::string unknown(std::uint64_t id);

  const std::chrono::milliseconds idleLimit_;
  std::atomic<std::uint64_t> nextId_{1};
  std::atomic<bool> used_{false};
  std::unordered_map<std::uint64_t, std::unique_ptr<Exchange>> exchanges_;  // network thread only
  NetworkThread network_;  // last member: its thread stops before the map goes
};

}  // namespace corvanta::http
