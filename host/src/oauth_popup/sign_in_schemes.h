#pragma once

#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace corvanta::oauth {

// Makes the web engine treat the redirect schemes of sign-in windows as its
// own ("urn" of the out-of-band redirect, and the application's deep-link
// schemes), so a server's redirect to them reaches the window's navigation
// handler instead of stopping in the engine or going to the desktop. Must run
// before the QApplication is created.
void registerSignInSchemes();

// Serves nothing: installed for those schemes on each sign-in window's
// profile, so an address of theirs is never loaded nor handed elsewhere.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Installs a RefusingSchemeHandler for every sign-in scheme on `profile`.
void refuseSignInSchemes(QWebEngineProfile& profile);

}  // namespace corvanta::oauth
