#pragma once

#include "window_control.h"
#include "window_spec.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <QStringList>

#include <functional>

namespace corvanta::shell {

class Bridge;

// Kinds of window events the host reacts to.
enum class WindowEventKind { CloseRequested, FocusLost, FilesDropped };

struct WindowEvent {
  WindowEventKind kind;
  QStringList paths;  // FilesDropped: the local paths in drop order
};

// The page of an application window: it stays on the application's own
// origin. Navigations of the top frame elsewhere are refused; what to do with
// such a link instead (open it in the browser, route a deep link) is decided
// by `onExternalNavigation`.
class AppPage : public QWebEnginePage {
  Q_OBJECT

 public:
  AppPage(QWebEngineProfile* profile, QObject* parent);

  std::function<void(const QUrl&)> onExternalNavigation;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
};

// A top-level web-view window keyed by its label.
class WebViewWindow : public QWebEngineView, public WindowControl {
  Q_OBJECT

 public:
  // Returns true to prevent the event's default action (e.g. keep the window
  // open on close).
  using EventHandler = std::function<bool(WebViewWindow&, const WindowEvent&)>;

  WebViewWindow(const WindowSpec& spec, QWebEngineProfile* profile, EventHandler handler);

  const std::string& label() const { return label_; }
  AppPage& appPage() const { return *page_; }
  // Attaches the command bridge as "corvantaHost"; only the application's own
  // windows get one.
  void attachBridge(Bridge* bridge);
  // A script run at document creation in the top frame, before page scripts.
  void addInitScript(const QString& name, const QString& source);
  void load(const std::string& assetPath);

  void minimize() override;
  void toggleMaximize() override;
  void requestClose() override;
  void hideWindow() override;
  void startDragging() override;
  bool maximized() const override;
  bool minimized() const override;
  bool visible() const override;
  bool focused() const override;
  std::string title() const override;
  double scaleFactor() const override;
  Size innerSize() const override;
  Size outerSize() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::string label_;
  AppPage* page_;
  EventHandler handler_;
};

}  // namespace corvanta::shell
