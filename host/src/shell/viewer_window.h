#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

namespace corvanta::shell {

// The page of a viewer window: it shows one object the application's page
// opened (an attachment's PDF, image or text) and nothing else. It has no
// command bridge, goes nowhere but the application's own object URLs, and
// opens no windows of its own.
class ViewerPage : public QWebEnginePage {
  Q_OBJECT

 public:
  ViewerPage(QWebEngineProfile* profile, QObject* parent);

  // The object turned out to be a download (a type the engine does not
  // show): a window that never showed anything has nothing left to do.
  void downloadTaken();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  bool shown_ = false;
};

// A top-level window around a ViewerPage, freed when closed.
class ViewerWindow : public QWebEngineView {
  Q_OBJECT

 public:
  ViewerWindow(const std::string& label, QWebEngineProfile* profile);

  const std::string& label() const { return label_; }
  ViewerPage& viewerPage() const { return *page_; }

 private:
  std::string label_;
  ViewerPage* page_;
};

}  // namespace corvanta::shell
