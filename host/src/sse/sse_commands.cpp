/*
 * Registers the two commands that open and close event streams by connection id. Connecting stops
 * the stream with the same id, builds the headers and the request, and hands them to the shared
 * SseState. The command answers before the network has done anything, so the outcome of the
 * transfer reaches the page through StreamSignals and not through the answer.
 */
#include "sse_commands.h"

#include "sse_state.h"
#include "stream_request.h"

#include <QNetworkRequest>
#include <QUrl>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

constexpr const char* kUserAgent = "Corvanta-Windows/0.1";

QNetworkRequest streamRequest(const std::string& url, const sse::HeaderList& headers) {
  // Strict parsing leaves a malformed address as an invalid QUrl instead of repairing it.
  // EventStream then reports it as a close with "send-failed", although sse_connect has answered
  // success.
  QNetworkRequest request(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  // A stream stays open as long as the server keeps it; no redirect is
  // followed, so the bearer never goes to another address.
  request.setTransferTimeout(0);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  // setRawHeader replaces a header of the same name, so a later entry wins over an earlier one.
  for (const auto& [name, value] : headers)
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  return request;
}

}  // namespace

void addSseCommands(shell::CommandTable& table) {
  // Both handlers hold this pointer, so they work on the same streams and the state lives as long
  // as either handler does.
  auto state = std::make_shared<sse::SseState>();
  table.add(
      "sse_connect", Mode::Async,
      params<std::string, std::string, std::string, shell::TextMap>("connectionId", "url",
                                                                    "authToken", "extraHeaders"),
      [state](CommandContext& context, const std::string& connectionId, const std::string& url,
              const std::string& authToken, const shell::TextMap& extraHeaders) {
        // The older stream goes first, even when this call then fails.
        state->stop(connectionId);
        sse::StreamHeaders headers = sse::buildStreamHeaders(authToken, extraHeaders);
        if (headers.error) return Answer::failure(*headers.error);
        state->start(connectionId, streamRequest(url, headers.headers),
                     std::make_shared<sse::StreamSignals>(context.app, connectionId));
        return Answer::success();
      });
  table.add("sse_disconnect", Mode::Async, params<std::string>("connectionId"),
            [state](CommandContext&, const std::string& connectionId) {
              // An unknown id is not an error: stop() returns without effect and the answer is
              // still success.
              state->stop(connectionId);
              return Answer::success();
            });
}

}  // namespace corvanta
