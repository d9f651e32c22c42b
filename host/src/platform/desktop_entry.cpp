/*
 * Helpers for desktop entry files: an argument quoter, an all-or-nothing file writer and the
 * per-user folders, looked up through QStandardPaths on each call.
 */
#include "desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvanta::platform {

QString execQuoted(const QString& argument) {
  QString escaped = argument;
  // The backslash goes first, or those added for the other characters would be doubled: a$b must
  // end as "a\$b".
  for (const char* special : {"\\", "\"", "`", "$"})
    escaped.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
  return "\"" + escaped + "\"";
}

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& content) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return "cannot create " + path;
  QSaveFile file(path);
  // Until commit succeeds, an existing file at `path` keeps its old content.
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
    return "cannot write " + path + ": " + file.errorString();
  return std::nullopt;
}

QString userApplicationsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
}

QString userAutostartFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
}

}  // namespace corvanta::platform
