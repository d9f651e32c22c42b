#pragma once

#include <QString>
#include <QUrl>

namespace corvanta::oauth {

// The origin of `url` as a page's messages name it ("https://host[:port]").
QString originOf(const QUrl& url);

// The captcha window's initialisation script: a solved-captcha message posted
// from `origin` ("pm_captcha" or "pm_human_verification" with a non-empty
// text token) sends the window to the sentinel address with the token.
// Messages from anywhere else are ignored.
QString captchaRelayScript(const QString& origin);

}  // namespace corvanta::oauth
