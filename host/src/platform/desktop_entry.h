#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvanta::platform {

// Quotes an argument of a desktop entry's Exec key as the desktop entry
// format asks.
QString execQuoted(const QString& argument);

// Writes `content` to `path` whole or not at all, creating its folder.
// Returns the error text on failure.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& content);

// The user's folders for desktop entries: "applications" under the data
// folder, "autostart" under the configuration folder.
QString userApplicationsFolder();
QString userAutostartFolder();

}  // namespace corvanta::platform
