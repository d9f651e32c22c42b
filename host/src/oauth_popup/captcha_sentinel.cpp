/*
 * Recognises the sentinel address by its prefix and picks the token out of its query by hand.
 */
#include "captcha_sentinel.h"

#include <QUrl>

namespace corvanta::oauth {

namespace {

QString formDecode(QString text) {
  // Plus signs must go before percent-decoding, or an encoded plus would become a space too:
  // "a+b%2Bc" gives "a b+c".
  text.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(text.toUtf8());
}

}  // namespace

std::optional<std::string> captchaTokenFrom(const QString& target) {
  if (!target.startsWith(QLatin1String(kCaptchaSentinelPrefix))) return std::nullopt;
  const qsizetype question = target.indexOf(QLatin1Char('?'));
  if (question < 0) return std::string();
  QString query = target.mid(question + 1);
  // A fragment would otherwise end up in the last pair's value.
  query.truncate(query.indexOf(QLatin1Char('#')) < 0 ? query.size() : query.indexOf('#'));
  for (const QString& pair : query.split(QLatin1Char('&'))) {
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    const QString name = formDecode(equals < 0 ? pair : pair.left(equals));
    if (name == QLatin1String("token"))
      return formDecode(equals < 0 ? QString() : pair.mid(equals + 1)).toStdString();
  }
  return std::string();
}

}  // namespace corvanta::oauth
