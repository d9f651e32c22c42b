#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <string>

class QWebEngineProfile;

namespace corvanta::oauth {

// How a sign-in window is built.
struct PopupSpec {
  std::string label;
  std::string title;
  int width;
  int height;
  int minWidth;
  int minHeight;
};

// Decides a navigation of a sign-in window's top frame: true lets it load.
using NavigationFilter = std::function<bool(const QUrl& target)>;

// The page of a sign-in window. Every top-frame navigation goes through the
// window's filter; nothing a provider's page does is ever handed to another
// program (an address the engine cannot load itself is refused), and it
// opens no further windows.
class SignInPage : public QWebEnginePage {
  Q_OBJECT

 public:
  SignInPage(QWebEngineProfile* profile, NavigationFilter filter, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  NavigationFilter filter_;
};

// Whether the engine loads `url` itself (web, blank and inline addresses).
bool isLoadableInPopup(const QUrl& url);

// A window for a third party's sign-in or verification page. It has no
// command bridge and a web profile of its own, off the record, so its cookies
// and storage never meet the application's; it is deleted once closed.
class SignInPopup : public QWebEngineView {
  Q_OBJECT

 public:
  // Told when the window is asked to close, by the user or by the host; the
  // close always goes ahead.
  using CloseHandler = std::function<void()>;

  SignInPopup(const PopupSpec& spec, NavigationFilter filter, CloseHandler onClose);
  ~SignInPopup() override;

  const std::string& label() const { return label_; }
  // A script run at the creation of every top-frame document, before the
  // page's own scripts.
  void addInitScript(const QString& name, const QString& source);
  // Drops the close handler: a window torn down with the application reports
  // nothing.
  void forgetCloseHandler() { onClose_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string label_;
  QWebEngineProfile* profile_;
  SignInPage* page_;
  CloseHandler onClose_;
};

}  // namespace corvanta::oauth
