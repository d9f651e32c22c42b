/*
 * Flattens a URL into one line of text for logs, writing "-" for an empty host and reducing the
 * query to true or false.
 */
#include "address_summary.h"

namespace corvanta::oauth {

std::string addressSummary(const QUrl& url) {
  const QString host = url.host();
  return "scheme=" + url.scheme().toStdString() +
         " host=" + (host.isEmpty() ? std::string("-") : host.toStdString()) +
         " path=" + url.path(QUrl::FullyEncoded).toStdString() +
         " has_query=" + (url.hasQuery() ? "true" : "false");
}

}  // namespace corvanta::oauth
