#pragma once

#include "app_url.h"
#include "assets.h"
#include "served_images.h"

#include <QWebEngineUrlSchemeHandler>

namespace corvanta::shell {

// Must run before the QApplication is created.
void registerAppScheme();

// Serves the embedded assets under app://localhost/, and the images
// `served` holds to the application's own documents that were admitted them.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit AssetSchemeHandler(const AssetTable& assets, ServedImages* served = nullptr,
                              QObject* parent = nullptr)
      : QWebEngineUrlSchemeHandler(parent), assets_(assets), served_(served) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void serveImage(QWebEngineUrlRequestJob* job);

  const AssetTable& assets_;
  ServedImages* served_;
};

}  // namespace corvanta::shell
