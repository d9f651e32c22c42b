#include "engine_downloads.h"

#include "asset_scheme.h"
#include "download_files.h"
#include "platform/utf8_path.h"
#include "viewer_url.h"
#include "viewer_window.h"
#include "webview_window.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace corvanta::shell {

namespace {

// The application's page itself, or a viewer window it opened on one of its
// own objects (a type the engine does not show arrives here as a download).
bool fromApplicationPage(const QWebEngineDownloadRequest& request) {
  if (const auto* page = qobject_cast<const AppPage*>(request.page()))
    return page->url().scheme() == QLatin1String(kAppScheme);
  return qobject_cast<const ViewerPage*>(request.page()) && isAppBlobUrl(request.url());
}

}  // namespace

void acceptEngineDownloads(QWebEngineProfile& profile) {
  QObject::connect(
      &profile, &QWebEngineProfile::downloadRequested, &profile,
      [](QWebEngineDownloadRequest* request) {
        if (!fromApplicationPage(*request)) {
          request->cancel();
          return;
        }
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir().mkpath(folder);
        const std::filesystem::path target = downloads::freeDownloadPath(
            path_from_utf8(folder.toStdString()), request->suggestedFileName().toStdString());
        request->setDownloadDirectory(folder);
        request->setDownloadFileName(QString::fromStdString(target.filename().string()));
        // A viewer window that only led to this download goes once it is saved.
        QPointer<ViewerPage> viewer(qobject_cast<ViewerPage*>(request->page()));
        QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, request,
                         [request, target, viewer] {
                           if (!request->isFinished()) return;
                           downloads::dropExecuteBits(target);
                           if (viewer) viewer->downloadTaken();
                         });
        request->accept();
      });
}

}  // namespace corvanta::shell
