#pragma once

#include "shell/app_handle.h"
#include "shell/async_runtime.h"
#include "shell/dispatcher.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::testing {

// An application handle that records what commands do to it.
class RecordingApp : public shell::AppHandle {
 public:
  struct Event {
    std::string target;  // "*" for every window
    std::string name;
    shell::Json payload;
  };

  shell::ManagedState& state() override { return state_; }
  void emitAll(const std::string& event, const shell::Json& payload) override;
  void emitTo(const std::string& label, const std::string& event,
              const shell::Json& payload) override;
  void requestExit(int code) override { exitCode = code; }

  std::vector<Event> events;
  std::optional<int> exitCode;

 private:
  shell::ManagedState state_;
};

// Calls a command the way a page does and waits for its answer, whichever
// mode it runs in.
shell::Answer callCommand(const shell::CommandTable& table, shell::AppHandle& app,
                          const std::string& command, const std::string& argsText,
                          const std::string& window = "main");

}  // namespace corvanta::testing
