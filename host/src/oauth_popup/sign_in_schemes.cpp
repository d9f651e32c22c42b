#include "sign_in_schemes.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <array>

namespace corvanta::oauth {

namespace {

constexpr std::array<const char*, 3> kSignInSchemes = {"urn", "corvanta", "com.corvanta"};

}  // namespace

void registerSignInSchemes() {
  for (const char* name : kSignInSchemes) {
    QWebEngineUrlScheme scheme(name);
    // Path syntax keeps an address exactly as written ("corvanta://x?y" gets
    // no slash added), which the handlers compare by text.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
}

void RefusingSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  job->fail(QWebEngineUrlRequestJob::RequestDenied);
}

void refuseSignInSchemes(QWebEngineProfile& profile) {
  auto* handler = new RefusingSchemeHandler(&profile);  // owned by the profile
  for (const char* name : kSignInSchemes) profile.installUrlSchemeHandler(name, handler);
}

}  // namespace corvanta::oauth
