/*
 * Builds and recognises URLs of the application's own origin.
 */
#include "app_url.h"

namespace corvanta::shell {

QUrl appUrl(const std::string& assetPath) {
  QUrl url;
  url.setScheme(kAppScheme);
  url.setHost(kAppHost);
  // The slash is added here: "index.html" becomes "/index.html".
  url.setPath("/" + QString::fromStdString(assetPath));
  return url;
}

bool isAppUrl(const QUrl& url) {
  // An explicit port or user info makes a URL foreign.
  return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost) &&
         url.port() == -1 && url.userInfo().isEmpty();
}

}  // namespace corvanta::shell
