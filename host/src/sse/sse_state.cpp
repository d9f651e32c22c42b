/*
 * Keeps the running streams by id and moves their creation and deletion to the network thread. The
 * mutex guards just the table; entries are taken out under it and stopped after it is released.
 */
#include "sse_state.h"

#include "event_stream.h"

#include <QNetworkAccessManager>

namespace corvanta::sse {

SseState::~SseState() {
  std::unordered_map<std::string, Entry> streams;
  {
    std::lock_guard lock(mutex_);
    streams.swap(streams_);
  }
  for (auto& [id, entry] : streams) stopEntry(std::move(entry));
}

void SseState::stop(const std::string& id) {
  std::optional<Entry> removed;
  {
    std::lock_guard lock(mutex_);
    auto found = streams_.find(id);
    if (found == streams_.end()) return;
    removed = std::move(found->second);
    streams_.erase(found);
  }
  stopEntry(std::move(*removed));
}

void SseState::start(const std::string& id, QNetworkRequest request,
                     std::shared_ptr<StreamSignals> reports) {
  // The shared slot holds null until the network thread creates the stream, which lets the
  // deleting task reach a stream that did not exist when it was registered.
  Entry entry{reports, std::make_shared<EventStream*>(nullptr)};
  network_.post([this, stream = entry.stream, reports, request = std::move(request)] {
    // A stop can come before this task runs; the slot then stays null and deleting it later does
    // nothing.
    if (reports->stopped()) return;
    *stream = new EventStream(request, reports);
    (*stream)->start(network_.manager());
  });
  std::optional<Entry> replaced;
  {
    std::lock_guard lock(mutex_);
    auto found = streams_.find(id);
    // Two concurrent starts can use the same id; the one that inserts last stays and the other is
    // stopped.
    if (found != streams_.end()) replaced = std::move(found->second);
    streams_.insert_or_assign(id, std::move(entry));
  }
  if (replaced) stopEntry(std::move(*replaced));
}

void SseState::stopEntry(Entry entry) {
  entry.reports->stop();
  // Queued after the stream's creation, so it always finds it.
  network_.post([stream = std::move(entry.stream)] {
    delete *stream;
    *stream = nullptr;
  });
}

}  // namespace corvanta::sse
