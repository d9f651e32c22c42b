/*
 * Turns a page's raw HTTP arguments into a RequestSpec, or into one refusal text. checkRequest
 * takes method, URL, headers, body, redirect mode and timeout in that order and stops at the first
 * failure, so the caller gets a single reason and never a half-checked spec. The local helpers
 * each judge or normalise one piece and keep no state. urlRefusal needs nothing but a URL, so it
 * can judge a redirect target as well as a first request.
 */
#include "request_spec.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace corvanta::http {

namespace {

// RFC 9110 token characters, for method and header names.
bool isToken(std::string_view text) {
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  // The empty check is needed because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// CR and LF would end the field and let the value write further header
// lines or a second request; NUL is cut short by some servers.
bool isSafeFieldValue(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Header names are case-insensitive, so "Content-Length" has to become "content-length" before it
// is looked up in the lower-case table below.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Fields the host's HTTP stack owns: the framing and connection fields must
// match what is actually sent, the host decodes content itself, and a page's
// hand-set Origin is dropped as the web view's fetch drops it.
bool isHostOwnedField(const std::string& lowerName) {
  static constexpr std::array<std::string_view, 10> kOwned = {
      "accept-encoding", "connection", "content-length", "host",    "keep-alive",
      "origin",          "te",         "trailer",        "upgrade", "transfer-encoding"};
  return std::find(kOwned.begin(), kOwned.end(), lowerName) != kOwned.end();
}

// The fetch standard's method normalisation: these six are case-insensitive.
std::string normalisedMethod(const std::string& method) {
  static constexpr std::array<std::string_view, 6> kNormalised = {"DELETE",  "GET",  "HEAD",
                                                                  "OPTIONS", "POST", "PUT"};
  std::string upper = method;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The upper-case form is used for a listed method alone: "post" becomes "POST", while "patch"
  // stays "patch" because PATCH is not in the list.
  return std::find(kNormalised.begin(), kNormalised.end(), upper) != kNormalised.end() ? upper
                                                                                       : method;
}

CheckedRequest refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::optional<std::string> urlRefusal(const QUrl& url) {
  // A relative URL has no scheme, and the host has no base to resolve it against.
  if (!url.isValid() || url.isRelative()) return "invalid URL: not an absolute URL";
  // QUrl gives the scheme in lower case, so "HTTPS" passes this comparison too.
  const QString scheme = url.scheme();
  if (scheme != "http" && scheme != "https")
    return "URL scheme not allowed: " + scheme.toStdString() + " (only http and https)";
  if (url.host().isEmpty()) return "invalid URL: no host";
  if (!url.userInfo().isEmpty()) return "URL with credentials not allowed";
  return std::nullopt;
}

CheckedRequest checkRequest(const RequestInput& input) {
  RequestSpec spec;

  const std::string method = normalisedMethod(input.method);
  // Checked before the method is quoted in any later error text, so those texts hold token
  // characters only.
  if (!isToken(method)) return refused("invalid method");
  if (method == "CONNECT" || method == "TRACE" || method == "TRACK")
    return refused("method not allowed: " + method);
  spec.method = QByteArray::fromStdString(method);

  // StrictMode makes a malformed URL invalid, where the default mode would try to repair it;
  // urlRefusal then reports it.
  spec.url = QUrl(QString::fromStdString(input.url), QUrl::StrictMode);
  if (auto why = urlRefusal(spec.url)) return refused(*why);

  for (const auto& [name, value] : input.headers) {
    if (!isToken(name)) return refused("invalid header name");
    if (!isSafeFieldValue(value))
      return refused("invalid value for header " + name + ": line breaks are not allowed");
    // Dropped without an error, so a page that sets such a field still gets its request. Name and
    // value have been checked by now, so a malformed one is refused even if it would be dropped.
    if (isHostOwnedField(lower(name))) continue;
    spec.headers.push_back({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
  }

  if (input.bodyBase64) {
    // By default Qt skips characters outside the base64 alphabet; this option turns them into a
    // failed result instead of silently altered bytes.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*input.bodyBase64),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return refused("invalid body: not base64");
    // Reached only when the page passed a body at all; a GET without one skips this block.
    if (method == "GET" || method == "HEAD")
      return refused("a " + method + " request cannot have a body");
    spec.body = std::move(*decoded);
  }

  // An absent mode means "follow", the default of fetch as well.
  const std::string redirect = input.redirect.value_or("follow");
  if (redirect == "follow")
    spec.redirect = RedirectMode::Follow;
  else if (redirect == "error")
    spec.redirect = RedirectMode::Error;
  else if (redirect == "manual")
    spec.redirect = RedirectMode::Manual;
  else
    return refused("invalid redirect mode: " + redirect + " (follow, error or manual)");

  // Zero counts as no limit, like an absent value: headTimeout stays empty.
  if (input.timeoutMs && *input.timeoutMs > 0)
    spec.headTimeout = std::chrono::milliseconds(*input.timeoutMs);
  return {std::move(spec), {}};
}

}  // namespace corvanta::http
