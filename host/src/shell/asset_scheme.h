#pragma once

#include "assets.h"

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace corvanta::shell {

// The origin the application's own pages are served from.
inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppHost = "localhost";

// Must run before the QApplication is created.
void registerAppScheme();

QUrl appUrl(const std::string& assetPath);
bool isAppUrl(const QUrl& url);

// Serves the embedded assets under app://localhost/.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit AssetSchemeHandler(const AssetTable& assets, QObject* parent = nullptr)
      : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const AssetTable& assets_;
};

}  // namespace corvanta::shell
