#pragma once

#include "shell/app_handle.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace corvanta::sse {

// What one stream tells the pages: "sse-event" and "sse-close" to every
// window, delivered on the event-loop thread in the order sent. Once stopped
// it delivers nothing more, not even what was already on its way.
class StreamSignals : public std::enable_shared_from_this<StreamSignals> {
 public:
  StreamSignals(shell::AppHandle& app, std::string connectionId)
      : app_(app), connectionId_(std::move(connectionId)) {}

  void event(const std::string& type, const std::string& data);
  void close(std::optional<int> statusCode, const std::string& reason);
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

 private:
  void deliver(std::string name, shell::Json payload);

  shell::AppHandle& app_;
  const std::string connectionId_;
  std::atomic_bool stopped_{false};
};

}  // namespace corvanta::sse
