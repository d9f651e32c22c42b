/*
 * Keeps the running exchanges by id and lets command threads wait on them. Each access to the map
 * runs on the network thread through network_, so it needs no lock. Until a first start sets
 * used_, the other methods answer without launching that thread.
 */
#include "http_requests.h"

#include "exchange.h"

namespace corvanta::http {

namespace {

// Gives an unknown id the same future type as a real answer, already settled.
template <typename T>
std::future<Outcome<T>> ready(Outcome<T> outcome) {
  std::promise<Outcome<T>> promise;
  promise.set_value(std::move(outcome));
  return promise.get_future();
}

}  // namespace

HttpRequests::HttpRequests(std::chrono::milliseconds idleLimit) : idleLimit_(idleLimit) {}

HttpRequests::~HttpRequests() {
  // Destroys the exchanges on their own thread while the network manager still exists.
  if (used_) network_.call([this] { exchanges_.clear(); });
}

std::string HttpRequests::unknown(std::uint64_t id) {
  return "unknown request id " + std::to_string(id) + " (finished, cancelled or never started)";
}

std::uint64_t HttpRequests::start(RequestSpec spec) {
  used_ = true;
  // Ids are not reused, so a late release of a cancelled id erases nothing.
  const std::uint64_t id = nextId_++;
  network_.call([this, id, &spec] {
    // Freed on a later turn of the loop, never inside the exchange's own call.
    auto release = [this, id] { network_.post([this, id] { exchanges_.erase(id); }); };
    exchanges_.emplace(id, std::make_unique<Exchange>(network_.manager(), std::move(spec),
                                                      idleLimit_, std::move(release)));
  });
  return id;
}

Outcome<ResponseHead> HttpRequests::head(std::uint64_t id) {
  if (!used_) return Outcome<ResponseHead>::failure(unknown(id));
  auto answer = network_.call([this, id] {
    auto found = exchanges_.find(id);
    if (found == exchanges_.end()) return ready(Outcome<ResponseHead>::failure(unknown(id)));
    return found->second->awaitHead();
  });
  // Waits outside the network thread, which must stay free to produce the answer.
  return answer.get();
}

Outcome<BodyChunk> HttpRequests::read(std::uint64_t id, std::int64_t maxBytes) {
  if (!used_) return Outcome<BodyChunk>::failure(unknown(id));
  auto answer = network_.call([this, id, maxBytes] {
    auto found = exchanges_.find(id);
    if (found == exchanges_.end()) return ready(Outcome<BodyChunk>::failure(unknown(id)));
    return found->second->readBody(maxBytes);
  });
  return answer.get();
}

void HttpRequests::cancel(std::uint64_t id) {
  if (used_) network_.call([this, id] { exchanges_.erase(id); });
}

std::size_t HttpRequests::liveCount() {
  return used_ ? network_.call([this] { return exchanges_.size(); }) : 0;
}

}  // namespace corvanta::http
