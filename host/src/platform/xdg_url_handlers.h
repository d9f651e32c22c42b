#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvanta::platform {

// Registers the application as the handler of URL schemes for this user: a
// desktop entry named for the application id that declares the schemes, and
// the user's default for each scheme in `owned` (the schemes that are the
// application's own; others, like "mailto", stay the user's choice).
// Returns the error text on failure.
std::optional<QString> registerUrlSchemeHandlers(const QString& appId, const QString& appName,
                                                 const QString& executable,
                                                 const QStringList& schemes,
                                                 const QStringList& owned);

// The user's default handler of `scheme` URLs as the user's mimeapps.list
// files record it (the desktop-specific one first): the desktop entry's file
// name, none when no choice is recorded, or the error text when a file
// cannot be read.
struct SchemeHandlerChoice {
  std::optional<QString> desktopEntry;
  std::optional<QString> error;
};
SchemeHandlerChoice defaultSchemeHandler(const QString& scheme);

}  // namespace corvanta::platform
