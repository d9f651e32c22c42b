#include "webview_window.h"

#include "asset_scheme.h"
#include "bridge.h"
#include "init_script.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWindow>

namespace corvanta::shell {

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
  // The page copies text (diagnostics, addresses) on the user's request; it
  // is never allowed to paste, so it cannot read what the user copied.
  settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  // Frames inside the page (message bodies, the editor) are governed by the
  // page's content-security policy; only the top frame is pinned here.
  if (!isMainFrame || isAppUrl(url)) return true;
  if (onExternalNavigation) onExternalNavigation(url);
  return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
  // Pages never open windows of their own; the host creates every window.
  return nullptr;
}

WebViewWindow::WebViewWindow(const WindowSpec& spec, QWebEngineProfile* profile,
                             EventHandler handler)
    : label_(spec.label), page_(new AppPage(profile, this)), handler_(std::move(handler)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Files dropped anywhere on the window reach the host (see dropEvent).
  setAcceptDrops(true);
  setPage(page_);
  setWindowTitle(QString::fromStdString(spec.title));
  resize(spec.width, spec.height);
  setMinimumSize(spec.minWidth, spec.minHeight);
  // The page draws its own caption buttons and drag region.
  if (!spec.decorations) setWindowFlag(Qt::FramelessWindowHint);
}

void WebViewWindow::attachBridge(Bridge* bridge) {
  auto* channel = new QWebChannel(page_);
  bridge->setParent(channel);
  channel->registerObject(QStringLiteral("corvantaHost"), bridge);
  page_->setWebChannel(channel);
}

void WebViewWindow::addInitScript(const QString& name, const QString& source) {
  addDocumentStartScript(*page_, name, source);
}

void WebViewWindow::load(const std::string& assetPath) { setUrl(appUrl(assetPath)); }

void WebViewWindow::minimize() { showMinimized(); }

void WebViewWindow::toggleMaximize() { isMaximized() ? showNormal() : showMaximized(); }

void WebViewWindow::requestClose() { close(); }

void WebViewWindow::hideWindow() { hide(); }

void WebViewWindow::startDragging() {
  if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

bool WebViewWindow::maximized() const { return isMaximized(); }

bool WebViewWindow::minimized() const { return isMinimized(); }

bool WebViewWindow::visible() const { return isVisible(); }

bool WebViewWindow::focused() const { return isActiveWindow(); }

std::string WebViewWindow::title() const { return windowTitle().toStdString(); }

double WebViewWindow::scaleFactor() const { return devicePixelRatioF(); }

WindowControl::Size WebViewWindow::innerSize() const {
  const qreal scale = devicePixelRatioF();
  return {qRound(width() * scale), qRound(height() * scale)};
}

WindowControl::Size WebViewWindow::outerSize() const {
  const qreal scale = devicePixelRatioF();
  const QRect frame = frameGeometry();
  return {qRound(frame.width() * scale), qRound(frame.height() * scale)};
}

void WebViewWindow::closeEvent(QCloseEvent* event) {
  if (handler_ && handler_(*this, {WindowEventKind::CloseRequested, {}})) {
    event->ignore();
    return;
  }
  QWebEngineView::closeEvent(event);
}

void WebViewWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  if (event->mimeData()->hasUrls())
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile()) paths.append(url.toLocalFile());
  if (paths.isEmpty() || !handler_) {
    // Text and links dropped on the page stay the page's own business.
    QWebEngineView::dropEvent(event);
    return;
  }
  // Files are the host's: the page learns of them through an event and reads
  // them through the host, never by navigating to them.
  handler_(*this, {WindowEventKind::FilesDropped, paths});
  event->acceptProposedAction();
}

bool WebViewWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && handler_)
    handler_(*this, {WindowEventKind::FocusLost, {}});
  return QWebEngineView::event(event);
}

}  // namespace corvanta::shell
