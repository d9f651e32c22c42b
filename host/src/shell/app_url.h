#pragma once

#include <QUrl>

#include <string>

namespace corvanta::shell {

// The origin the application's own pages are served from.
inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppHost = "localhost";

QUrl appUrl(const std::string& assetPath);
bool isAppUrl(const QUrl& url);

}  // namespace corvanta::shell
