/*
 * Holds the rules for following a redirect: which statuses count, which targets are refused and
 * how the request changes for the next hop. redirectedRequest takes its target as given, so
 * redirectRefusal has to be asked first.
 */
#include "redirects.h"

#include <algorithm>

namespace corvanta::http {

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() &&
         a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

bool namedOneOf(const HeaderField& field, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) {
    return field.name.compare(name, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> redirectRefusal(const QUrl& from, const QUrl& to) {
  if (auto why = urlRefusal(to)) return "redirect refused: " + *why;
  if (from.scheme() == "https" && to.scheme() == "http")
    return std::string("redirect refused: from https to http");
  return std::nullopt;
}

RequestSpec redirectedRequest(const RequestSpec& previous, int status, const QUrl& to) {
  RequestSpec next = previous;
  next.url = to;
  // A PUT becomes GET on 303 but stays PUT on 302; 307 and 308 keep method and body.
  const bool becomesGet =
      (status == 303 && previous.method != "GET" && previous.method != "HEAD") ||
      ((status == 301 || status == 302) && previous.method == "POST");
  if (becomesGet) {
    next.method = "GET";
    next.body.clear();
    std::erase_if(next.headers, [](const HeaderField& field) {
      return namedOneOf(
          field, {"content-type", "content-encoding", "content-language", "content-location"});
    });
  }
  // Each hop copies the previous one, so headers dropped here stay gone even if a later redirect
  // returns to the first origin.
  if (!sameOrigin(previous.url, to)) {
    std::erase_if(next.headers, [](const HeaderField& field) {
      return namedOneOf(field, {"authorization", "cookie", "proxy-authorization"});
    });
  }
  return next;
}

}  // namespace corvanta::http
