#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace corvanta::http {

// The host's requests neither keep nor send cookies: Set-Cookie answers are
// dropped, and nothing is ever added to a request. A page that needs a cookie
// sends its own Cookie header.
class NoCookieJar : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;

  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

}  // namespace corvanta::http
