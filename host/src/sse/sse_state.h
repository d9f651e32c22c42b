#pragma once

#include "plugins/http/network_thread.h"
#include "stream_signals.h"

#include <QNetworkRequest>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvanta::sse {

class EventStream;

// The open streams by the page's connection id, and the network thread that
// runs them. The lock covers one map operation, never a network wait; a
// stream leaves the table only by a disconnect or a later connect under its
// id, and then it is stopped.
class SseState {
 public:
  SseState() = default;
  ~SseState();

  SseState(const SseState&) = delete;
  SseState& operator=(const SseState&) = delete;

  // Stops and forgets the stream under `id`, if there is one.
  void stop(const std::string& id);
  // Starts a stream under `id`; a stream stored there in the meantime is stopped.
  void start(const std::string& id, QNetworkRequest request,
             std::shared_ptr<StreamSignals> reports);

 private:
  // One stream as the table holds it; the stream object itself is created
  // and deleted on the network thread.
  struct Entry {
    std::shared_ptr<StreamSignals> reports;
    std::shared_ptr<EventStream*> stream;
  };
  void stopEntry(Entry entry);

  http::NetworkThread network_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> streams_;
};

}  // namespace corvanta::sse
