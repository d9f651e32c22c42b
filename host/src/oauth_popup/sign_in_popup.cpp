#include "sign_in_popup.h"

#include "shell/init_script.h"
#include "sign_in_schemes.h"

#include <QCloseEvent>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace corvanta::oauth {

bool isLoadableInPopup(const QUrl& url) {
  static const QStringList kLoadable = {"http", "https", "about", "data", "blob"};
  return kLoadable.contains(url.scheme());
}

SignInPage::SignInPage(QWebEngineProfile* profile, NavigationFilter filter, QObject* parent)
    : QWebEnginePage(profile, parent), filter_(std::move(filter)) {
  // Addresses of schemes the engine does not know reach the filter too,
  // whether or not the user clicked; the filter refuses them all, so none
  // is passed on to the desktop.
  settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

bool SignInPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  if (!isMainFrame) return isLoadableInPopup(url);
  return filter_(url);
}

QWebEnginePage* SignInPage::createWindow(WebWindowType) { return nullptr; }

SignInPopup::SignInPopup(const PopupSpec& spec, NavigationFilter filter, CloseHandler onClose)
    : label_(spec.label),
      // No storage name: an off-the-record profile, gone with the window.
      profile_(new QWebEngineProfile(this)),
      page_(new SignInPage(profile_, std::move(filter), this)),
      onClose_(std::move(onClose)) {
  refuseSignInSchemes(*profile_);
  setAttribute(Qt::WA_DeleteOnClose);
  setPage(page_);
  setWindowTitle(QString::fromStdString(spec.title));
  resize(spec.width, spec.height);
  setMinimumSize(spec.minWidth, spec.minHeight);
}

SignInPopup::~SignInPopup() {
  // The page must go before its profile.
  delete page_;
}

void SignInPopup::addInitScript(const QString& name, const QString& source) {
  shell::addDocumentStartScript(*page_, name, source);
}

void SignInPopup::closeEvent(QCloseEvent* event) {
  if (CloseHandler onClose = std::exchange(onClose_, nullptr)) onClose();
  QWebEngineView::closeEvent(event);
}

}  // namespace corvanta::oauth
