/*
 * Turns asynchronous page scripts into blocking calls. settledText builds on evaluate: one script
 * stores the promise's text in a window property, which later scripts poll.
 */
#include "support/page_script.h"

#include <QTest>

namespace corvanta::testing {

std::optional<QString> evaluate(QWebEnginePage& page, const QString& script) {
  std::optional<QString> value;
  page.runJavaScript(script, [&](const QVariant& result) { value = result.toString(); });
  // qWaitFor keeps processing events, without which the callback could not arrive.
  static_cast<void>(QTest::qWaitFor([&] { return value.has_value(); }, 5000));
  return value;
}

QString settledText(QWebEnginePage& page, const QString& promise, int timeoutMs) {
  // The comma expression yields '' at once, since the promise itself settles later.
  evaluate(page, QStringLiteral("window.settledText = ''; (%1).then((v) => "
                                "(window.settledText = v)), ''")
                     .arg(promise));
  std::optional<QString> settled;
  static_cast<void>(QTest::qWaitFor(
      [&] { return !(settled = evaluate(page, "window.settledText")).value_or("").isEmpty(); },
      timeoutMs));
  return settled.value_or("timed out");
}

}  // namespace corvanta::testing
