/*
 * Implements the page's TCP commands on command threads, while the sockets live on the socket
 * thread. Each command reaches its connection through a shared `TcpLink`: it queues data there,
 * then posts a task that lets the pump pick it up. Connecting and upgrading block until the pump
 * answers through a promise, so neither may run on the socket thread, which would wait for itself.
 */
#include "tcp_commands.h"

#include "shell/strict_base64.h"
#include "tcp_pump.h"
#include "tcp_state.h"

#include <future>
#include <optional>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;
using tcp::TcpState;

namespace {

Answer connect(CommandContext& context, const std::string& id, const std::string& host,
               std::uint16_t port, bool useTls, const shell::Channel& channel) {
  auto& state = context.app.state().get<TcpState>();
  auto link = std::make_shared<tcp::TcpLink>();
  // A future inside a promise: the outer one arrives once the pump exists, the inner one once the
  // connection is open or has failed.
  std::promise<std::future<std::optional<std::string>>> handedOver;
  // Capturing locals by reference works because this function waits for `handedOver` before it
  // returns.
  state.thread()->post([&, weakThread = std::weak_ptr(state.thread())] {
    auto* pump = new tcp::TcpPump(id, channel, link, weakThread, state.extraRoots(),
                                  state.thread()->context());  // owned by its parent
    handedOver.set_value(pump->open({host, port, useTls}));
  });
  std::optional<std::string> failure;
  try {
    failure = handedOver.get_future().get().get();
  } catch (const std::future_error&) {
    failure = "tcp_connect(" + host + ":" + std::to_string(port) + ") failed: host shutting down";
  }
  if (failure) return Answer::failure(*failure);
  // Stored before the pump starts: no data reaches the page until `start`, so a write sent in
  // reply to the first message finds the id.
  state.insert(id, tcp::TcpConnection(link, context.window, state.thread()));
  state.thread()->post([link] {
    if (link->pump) link->pump->start();
  });
  return Answer::success();
}

Answer write(CommandContext& context, const std::string& id, const std::string& data) {
  auto decoded = shell::decodeStrictBase64(data);
  if (auto* cause = std::get_if<std::string>(&decoded))
    return Answer::failure("tcp_write: base64 decode failed: " + *cause);
  auto& state = context.app.state().get<TcpState>();
  std::shared_ptr<tcp::TcpLink> link = state.find(id);
  if (!link) return Answer::failure("tcp_write: unknown connection id " + id);
  // Waits while the queue is full, which slows the page to the socket's pace. Success means
  // queued, not sent.
  if (!link->pushWrite(std::get<QByteArray>(std::move(decoded))))
    return Answer::failure("tcp_write: connection " + id + " closed");
  state.thread()->post([link] {
    if (link->pump) link->pump->serveWrites();
  });
  return Answer::success();
}

Answer startTls(CommandContext& context, const std::string& id, const std::string& host) {
  auto& state = context.app.state().get<TcpState>();
  std::shared_ptr<tcp::TcpLink> link = state.find(id);
  if (!link) return Answer::failure("tcp_start_tls: unknown connection id " + id);
  tcp::StartTlsRequest request{host, {}};
  // The future must be taken before the request, and its promise with it, is moved into the link.
  auto reply = request.reply.get_future();
  if (!link->pushUpgrade(std::move(request)))
    return Answer::failure("tcp_start_tls: connection " + id + " closed");
  state.thread()->post([link] {
    if (link->pump) link->pump->serveUpgrade();
  });
  try {
    std::optional<std::string> failure = reply.get();
    return failure ? Answer::failure(*failure) : Answer::success();
  } catch (const std::future_error&) {
    return Answer::failure("tcp_start_tls: pump dropped before reply");
  }
}

}  // namespace

void addTcpCommands(shell::CommandTable& table) {
  table.add("tcp_connect", Mode::Async,
            params<std::string, std::string, std::uint16_t, bool, shell::Channel>(
                "id", "host", "port", "useTls", "onEvent"),
            connect);
  table.add("tcp_write", Mode::Async, params<std::string, std::string>("id", "data"), write);
  table.add("tcp_start_tls", Mode::Async, params<std::string, std::string>("id", "host"), startTls);
  table.add("tcp_close", Mode::Sync, params<std::string>("id"),
            [](CommandContext& context, const std::string& id) {
              // Closing an id that is not in the table still answers success.
              context.app.state().get<TcpState>().remove(id);
              return Answer::success();
            });
}

}  // namespace corvanta
