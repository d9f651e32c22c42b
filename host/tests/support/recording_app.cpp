/*
 * Records emitted events in call order and turns a command with a callback into a blocking call.
 */
#include "support/recording_app.h"

namespace corvanta::testing {

void RecordingApp::emitAll(const std::string& event, const shell::Json& payload) {
  events.push_back({"*", event, payload});
}

void RecordingApp::emitTo(const std::string& label, const std::string& event,
                          const shell::Json& payload) {
  events.push_back({label, event, payload});
}

shell::Answer callCommand(const shell::CommandTable& table, shell::AppHandle& app,
                          const std::string& command, const std::string& argsText,
                          const std::string& window) {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<shell::Answer> answer;
  shell::AsyncRuntime runtime;
  // The answer is stored and signalled under the lock, so the waiter cannot return and destroy the
  // condition variable before notify_all is done.
  shell::Invocation invocation{command, nullptr, window, nullptr, [&](const shell::Answer& result) {
                                 std::lock_guard lock(mutex);
                                 answer = result;
                                 answered.notify_all();
                               }};
  // Called without holding the lock, since an answer given inside this call would otherwise
  // deadlock.
  table.call(app, runtime, std::move(invocation), argsText);
  std::unique_lock lock(mutex);
  // The predicate also covers an answer that came before the wait began.
  answered.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

}  // namespace corvanta::testing
