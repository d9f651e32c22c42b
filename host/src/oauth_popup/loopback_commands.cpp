/*
 * Starts a loopback listener for each call and returns its port while the wait goes on in the
 * background. Waits are created on one shared socket thread; a redirect arriving there is handed
 * to the event loop and emitted as an event.
 */
#include "loopback_commands.h"

#include "loopback_redirect_wait.h"
#include "shell/async_runtime.h"
#include "tcp/socket_thread.h"

#include <future>
#include <memory>
#include <mutex>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

// The thread every wait lives on, started by the first call; the waits go
// with it when the command table goes.
class ListenerThread {
 public:
  tcp::SocketThread& get() {
    std::call_once(started_, [this] { thread_ = std::make_unique<tcp::SocketThread>(); });
    return *thread_;
  }

 private:
  std::once_flag started_;
  std::unique_ptr<tcp::SocketThread> thread_;
};

}  // namespace

void addOAuthLoopbackCommands(shell::CommandTable& table) {
  auto listenerThread = std::make_shared<ListenerThread>();
  table.add("oauth_loopback_listen", Mode::Async, params<>(),
            [listenerThread](CommandContext& context) {
              tcp::SocketThread& thread = listenerThread->get();
              shell::AppHandle& app = context.app;
              auto onRedirect = [&app](const std::string& url) {
                // Called on the socket thread and returns before the event is sent, so the address
                // is captured by copy.
                shell::runOnEventLoop([&app, url] {
                  app.emitAll("oauth-callback-result", {{"url", url}});
                });
              };
              std::promise<std::variant<std::uint16_t, std::string>> bound;
              // Capturing locals by reference works because the command blocks on the future below
              // until this task has set the result. The wait is created inside the task because a
              // QObject and its timers belong to the thread that creates them.
              thread.post([&] {
                auto* wait = new oauth::LoopbackRedirectWait(onRedirect, {}, thread.context());
                auto result = wait->listen();
                // A wait that failed to listen has no running timer to end it.
                if (std::holds_alternative<std::string>(result)) delete wait;
                bound.set_value(std::move(result));
              });
              auto result = bound.get_future().get();
              if (auto* error = std::get_if<std::string>(&result)) return Answer::failure(*error);
              return Answer::success(std::get<std::uint16_t>(result));
            });
}

}  // namespace corvanta
