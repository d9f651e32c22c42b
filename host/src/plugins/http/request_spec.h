#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta::http {

// What the page asked for when a response is a redirect (the fetch modes).
enum class RedirectMode { Follow, Error, Manual };

struct HeaderField {
  QByteArray name;
  QByteArray value;
};

// One outgoing request, checked: an http(s) URL without credentials, a method
// token, header fields without line breaks, the body as bytes.
struct RequestSpec {
  QByteArray method;
  QUrl url;
  std::vector<HeaderField> headers;
  QByteArray body;
  RedirectMode redirect = RedirectMode::Follow;
  // Until the response head arrives; none waits as long as the page does.
  std::optional<std::chrono::milliseconds> headTimeout;
};

// The request as the page's arguments give it, before any check.
struct RequestInput {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> bodyBase64;
  std::optional<std::string> redirect;
  std::optional<std::uint64_t> timeoutMs;
};

struct CheckedRequest {
  std::optional<RequestSpec> spec;
  std::string error;  // set when `spec` is empty
};

// The one gate every page request passes before anything is sent.
CheckedRequest checkRequest(const RequestInput& input);

// Why the host does not fetch `url`, or nothing when it may.
std::optional<std::string> urlRefusal(const QUrl& url);

}  // namespace corvanta::http
