#include "stream_signals.h"

#include "shell/async_runtime.h"

namespace corvanta::sse {

void StreamSignals::event(const std::string& type, const std::string& data) {
  deliver("sse-event", {{"id", connectionId_}, {"type", type}, {"data", data}});
}

void StreamSignals::close(std::optional<int> statusCode, const std::string& reason) {
  deliver("sse-close", {{"id", connectionId_},
                        {"statusCode", statusCode ? shell::Json(*statusCode) : shell::Json()},
                        {"reason", reason}});
}

void StreamSignals::deliver(std::string name, shell::Json payload) {
  if (stopped_) return;
  // Pages are told on the event-loop thread; the check is repeated there so
  // a stream stopped in between stays silent.
  shell::runOnEventLoop(
      [self = shared_from_this(), name = std::move(name), payload = std::move(payload)] {
        if (!self->stopped_) self->app_.emitAll(name, payload);
      });
}

}  // namespace corvanta::sse
