/*
 * Compares parsed URL parts rather than raw text, so a longer host that merely begins with the
 * expected one does not match.
 */
#include "redirect_match.h"

#include <QUrl>

namespace corvanta::oauth {

bool redirectMatches(const QString& target, const QString& prefix) {
  const QUrl to(target, QUrl::StrictMode);
  const QUrl expected(prefix, QUrl::StrictMode);
  if (!to.isValid() || !expected.isValid() || to.isRelative() || expected.isRelative())
    return false;
  if (to.scheme() != expected.scheme() || to.host() != expected.host()) return false;
  const QString path = to.path(QUrl::FullyEncoded);
  const QString prefixPath = expected.path(QUrl::FullyEncoded);
  // The added slash keeps matches on segment borders: "/cb" accepts "/cb/x" but not "/cbx".
  return path == prefixPath || path.startsWith(prefixPath + QLatin1Char('/'));
}

}  // namespace corvanta::oauth
