/*
 * Registers the page's HTTP commands and translates between their JSON and HttpRequests. The fetch
 * handler checks its arguments, starts the request and answers with an id; the other commands take
 * that id to wait for the head, pull body pieces or cancel. The handlers share one HttpRequests
 * through a captured shared_ptr, so it lives as long as any of them does.
 */
#include "http_plugin.h"

#include "http_requests.h"

#include <algorithm>
#include <memory>

namespace corvanta {

namespace {

using http::HttpRequests;
using shell::Answer;
using shell::CommandContext;
using shell::Json;
using shell::JsonList;
using shell::Mode;
using shell::params;

// Sizes count raw bytes; base64 adds a third, so a full default piece of 262144 bytes travels as
// 349528 characters.
constexpr std::int64_t kDefaultChunkBytes = 256 * 1024;
constexpr std::int64_t kMaxChunkBytes = 1024 * 1024;

// HTTP field bytes are Latin-1 to the page, as the fetch standard reads them.
std::string latin1(const QByteArray& bytes) { return QString::fromLatin1(bytes).toStdString(); }

// [[name, value], ...], in order, repeats kept.
bool readHeaderPairs(const JsonList& list, std::vector<std::pair<std::string, std::string>>& out) {
  for (const Json& pair : list) {
    // One malformed entry, such as ["a"] or ["a", 1], rejects the whole list. Pairs read before it
    // stay in `out`, which the caller then discards.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return false;
    out.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return true;
}

Json headJson(const http::ResponseHead& head) {
  // An array of pairs rather than an object, so order and repeated names survive.
  Json headers = Json::array();
  for (const auto& [name, value] : head.headers) headers.push_back({latin1(name), latin1(value)});
  return {{"status", head.status},
          {"statusText", latin1(head.statusText)},
          {"url", head.url.toString(QUrl::FullyEncoded).toStdString()},
          {"redirected", head.redirected},
          {"headers", std::move(headers)}};
}

}  // namespace

void addHttpPluginCommands(shell::CommandTable& table) {
  auto requests = std::make_shared<HttpRequests>();

  table.add("plugin:http|fetch", Mode::Async,
            params<std::string, std::string, std::optional<JsonList>, std::optional<std::string>,
                   std::optional<std::string>, std::optional<std::uint64_t>>(
                "method", "url", "headers", "body", "redirect", "timeoutMs"),
            [requests](CommandContext&, std::string method, std::string url,
                       std::optional<JsonList> headers, std::optional<std::string> body,
                       std::optional<std::string> redirect, std::optional<std::uint64_t> timeout) {
              http::RequestInput input{std::move(method), std::move(url),      {},
                                       std::move(body),   std::move(redirect), timeout};
              if (headers && !readHeaderPairs(*headers, input.headers))
                return Answer::failure("invalid headers: expected [[name, value], ...] of strings");
              // Nothing has been sent up to here, so a refused request leaves no id to free.
              http::CheckedRequest checked = http::checkRequest(input);
              if (!checked.spec) return Answer::failure(checked.error);
              return Answer::success(requests->start(std::move(*checked.spec)));
            });

  table.add("plugin:http|fetch_send", Mode::Async, params<std::uint64_t>("rid"),
            [requests](CommandContext&, std::uint64_t rid) {
              // Blocks this command's thread until the head, a failure or a cancel settles the
              // call.
              auto head = requests->head(rid);
              if (!head.value) return Answer::failure(head.error);
              return Answer::success(headJson(*head.value));
            });

  table.add("plugin:http|fetch_read_body", Mode::Async,
            params<std::uint64_t, std::optional<std::uint32_t>>("rid", "maxBytes"),
            [requests](CommandContext&, std::uint64_t rid, std::optional<std::uint32_t> maxBytes) {
              // A request for 0 bytes becomes 1, since an empty piece that is not done would bring
              // the page no further; 5000000 becomes 1048576.
              const std::int64_t wanted = std::clamp<std::int64_t>(
                  maxBytes.value_or(kDefaultChunkBytes), 1, kMaxChunkBytes);
              auto chunk = requests->read(rid, wanted);
              if (!chunk.value) return Answer::failure(chunk.error);
              // A piece that carries data comes with done false, so the page learns of the end
              // from one more read, which returns empty data.
              return Answer::success({{"data", chunk.value->data.toBase64().toStdString()},
                                      {"done", chunk.value->done}});
            });

  // The request as a whole (the page's abort signal) and its body alone (the
  // page cancelling the body stream) end the same way on this side.
  for (const char* name : {"plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body"}) {
    table.add(name, Mode::Async, params<std::uint64_t>("rid"),
              [requests](CommandContext&, std::uint64_t rid) {
                // Returns once the exchange is destroyed; a head or read call still waiting on
                // this id has by then failed with "request cancelled".
                requests->cancel(rid);
                return Answer::success();
              });
  }
}

}  // namespace corvanta
