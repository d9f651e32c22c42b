/*
 * Generates the script that carries a solved token out of the verification page, and the origin
 * text it compares senders with. The script turns an accepted message into a navigation, which the
 * window's filter can intercept.
 */
#include "captcha_relay.h"

#include "captcha_sentinel.h"

#include <nlohmann/json.hpp>

namespace corvanta::oauth {

namespace {

constexpr const char* kRelayTemplate = R"((function () {
  try {
    var allowedOrigin = %1;
    var sentinel = %2;
    window.addEventListener("message", function (event) {
      try {
        if (event.origin !== allowedOrigin) return;
        var d = event.data;
        if (d && (d.type === "pm_captcha" || d.type === "pm_human_verification") &&
            typeof d.token === "string" && d.token.length > 0) {
          window.location.assign(sentinel + encodeURIComponent(d.token));
        }
      } catch (ignored) {}
    }, false);
  } catch (ignored) {}
})();)";

// A JSON dump adds the quotes and escapes, so the text can stand in the script as a string
// literal.
QString jsString(const QString& text) {
  return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

}  // namespace

QString originOf(const QUrl& url) {
  QString origin = url.scheme() + QStringLiteral("://") + url.host();
  // Port 443 is omitted for https and 80 for other schemes; https on 8443 keeps ":8443".
  const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
  if (url.port() != -1 && url.port() != defaultPort) origin += ':' + QString::number(url.port());
  return origin;
}

QString captchaRelayScript(const QString& origin) {
  return QString::fromLatin1(kRelayTemplate)
      .arg(jsString(origin), jsString(QString::fromLatin1(kCaptchaSentinelPrefix) + "?token="));
}

}  // namespace corvanta::oauth
