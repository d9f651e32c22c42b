#include "viewer_window.h"

#include "viewer_url.h"

#include <QWebEngineSettings>

namespace corvanta::shell {

ViewerPage::ViewerPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  QWebEngineSettings* viewer = settings();
  // PDFs are shown by the engine's own viewer.
  viewer->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  viewer->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  viewer->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  viewer->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  viewer->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) { shown_ = shown_ || ok; });
}

void ViewerPage::downloadTaken() {
  if (!shown_) emit windowCloseRequested();
}

bool ViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  // The engine's PDF viewer lives in frames of its own inside the document.
  if (!isMainFrame) return true;
  return isAppBlobUrl(url);
}

QWebEnginePage* ViewerPage::createWindow(WebWindowType) { return nullptr; }

ViewerWindow::ViewerWindow(const std::string& label, QWebEngineProfile* profile)
    : label_(label), page_(new ViewerPage(profile, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setPage(page_);
  setWindowTitle(QStringLiteral("Corvanta"));
  resize(900, 720);
  connect(page_, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
  connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    // An object URL makes a poor caption; a document's own title reads better.
    if (!title.isEmpty() && !title.startsWith(QLatin1String("blob:"))) setWindowTitle(title);
  });
}

}  // namespace corvanta::shell
