#pragma once

#include <QString>
#include <QWebEnginePage>

#include <optional>

namespace corvanta::testing {

// Runs `script` in `page` and waits up to five seconds for its value as text;
// nothing when no value came.
std::optional<QString> evaluate(QWebEnginePage& page, const QString& script);

// Runs `promise`, an expression of the page that settles to text, and waits
// up to `timeoutMs` for that text; "timed out" when it never came.
QString settledText(QWebEnginePage& page, const QString& promise, int timeoutMs = 15000);

}  // namespace corvanta::testing
