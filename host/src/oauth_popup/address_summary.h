#pragma once

#include <QUrl>

#include <string>

namespace corvanta::oauth {

// An address as sign-in log lines show it: scheme, host, path and whether a
// query follows, never the query itself (it carries codes, states, tokens).
std::string addressSummary(const QUrl& url);

}  // namespace corvanta::oauth
