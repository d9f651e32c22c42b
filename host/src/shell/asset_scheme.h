#pragma once

#include "app_url.h"
#include "assets.h"
#include "served_images.h"

#include <QPointer>
#include <QThreadPool>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

namespace corvanta::shell {

// Must run before the QApplication is created.
void registerAppScheme();

// Serves the embedded assets under app://localhost/, and the images
// `served` holds to the application's own documents that were admitted them.
// The assets are decoded on threads of the handler's own: the main thread
// draws the windows and answers every page call, and the page's modules load
// while it starts.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit AssetSchemeHandler(const AssetTable& assets, ServedImages* served = nullptr,
                              QObject* parent = nullptr)
      : QWebEngineUrlSchemeHandler(parent), assets_(assets), served_(served) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void serveImage(QWebEngineUrlRequestJob* job);
  // On the main thread, once decoded; a request gone meanwhile is left alone.
  static void replyWithAsset(const QPointer<QWebEngineUrlRequestJob>& job,
                             const std::optional<ServedAsset>& asset);

  const AssetTable& assets_;
  ServedImages* served_;
  // Last, so it is the first member to go: it waits for the decodes under way.
  QThreadPool decoders_;
};

}  // namespace corvanta::shell
