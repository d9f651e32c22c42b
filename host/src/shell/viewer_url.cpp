#include "viewer_url.h"

#include "asset_scheme.h"

namespace corvanta::shell {

bool isAppBlobUrl(const QUrl& url) {
  if (url.scheme() != QLatin1String("blob") || !url.isValid()) return false;
  // The part after "blob:" is the creating document's origin and the id.
  const QUrl inner(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
  return inner.isValid() && isAppUrl(inner) && inner.path().size() > 1 && !inner.hasQuery() &&
         !inner.hasFragment();
}

}  // namespace corvanta::shell
