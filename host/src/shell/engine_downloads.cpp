#include "engine_downloads.h"

#include "asset_scheme.h"
#include "download_files.h"
#include "platform/utf8_path.h"
#include "webview_window.h"

#include <QDir>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace corvanta::shell {

namespace {

bool fromApplicationPage(const QWebEngineDownloadRequest& request) {
  const auto* page = qobject_cast<const AppPage*>(request.page());
  return page && page->url().scheme() == QLatin1String(kAppScheme);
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
        QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, request,
                         [request, target] {
                           if (request->isFinished()) downloads::dropExecuteBits(target);
                         });
        request->accept();
      });
}

}  // namespace corvanta::shell
