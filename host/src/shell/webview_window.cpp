#include "webview_window.h"

#include "asset_scheme.h"
#include "bridge.h"

#include <QCloseEvent>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace corvanta::shell {

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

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
  setPage(page_);
  setWindowTitle(QString::fromStdString(spec.title));
  resize(spec.width, spec.height);
  setMinimumSize(spec.minWidth, spec.minHeight);
}

void WebViewWindow::attachBridge(Bridge* bridge) {
  auto* channel = new QWebChannel(page_);
  bridge->setParent(channel);
  channel->registerObject(QStringLiteral("corvantaHost"), bridge);
  page_->setWebChannel(channel);
}

void WebViewWindow::addInitScript(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page_->scripts().insert(script);
}

void WebViewWindow::load(const std::string& assetPath) { setUrl(appUrl(assetPath)); }

void WebViewWindow::closeEvent(QCloseEvent* event) {
  if (handler_ && handler_(*this, WindowEventKind::CloseRequested)) {
    event->ignore();
    return;
  }
  QWebEngineView::closeEvent(event);
}

bool WebViewWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && handler_)
    handler_(*this, WindowEventKind::FocusLost);
  return QWebEngineView::event(event);
}

}  // namespace corvanta::shell
