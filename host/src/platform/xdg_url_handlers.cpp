#include "xdg_url_handlers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvanta::platform {

namespace {

std::optional<QString> writeFile(const QString& path, const QByteArray& content) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return "cannot create " + path;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
    return "cannot write " + path + ": " + file.errorString();
  return std::nullopt;
}

// Quotes an argument of the Exec key as the desktop entry format asks.
QString execQuoted(const QString& path) {
  QString escaped = path;
  for (const char* special : {"\\", "\"", "`", "$"})
    escaped.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
  return "\"" + escaped + "\"";
}

// Sets "<key>=<value>" in the [Default Applications] group, leaving every
// other line of the user's file as it was.
QByteArray withDefaults(const QByteArray& existing, const QStringList& keys, const QString& value) {
  QList<QByteArray> lines = existing.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const QByteArray group = "[Default Applications]";
  qsizetype groupStart = lines.indexOf(group);
  if (groupStart < 0) {
    lines.append(group);
    groupStart = lines.size() - 1;
  }
  qsizetype groupEnd = groupStart + 1;
  while (groupEnd < lines.size() && !lines[groupEnd].startsWith('[')) ++groupEnd;
  for (const QString& key : keys) {
    const QByteArray prefix = key.toUtf8() + "=";
    const QByteArray line = prefix + value.toUtf8();
    bool replaced = false;
    for (qsizetype i = groupStart + 1; i < groupEnd; ++i) {
      if (lines[i].startsWith(prefix)) {
        lines[i] = line;
        replaced = true;
      }
    }
    if (!replaced) lines.insert(groupEnd++, line);
  }
  return lines.join('\n') + '\n';
}

}  // namespace

std::optional<QString> registerUrlSchemeHandlers(const QString& appId, const QString& appName,
                                                 const QString& executable,
                                                 const QStringList& schemes,
                                                 const QStringList& owned) {
  const QString desktopName = appId + ".desktop";
  QStringList mimeTypes;
  for (const QString& scheme : schemes) mimeTypes << "x-scheme-handler/" + scheme;
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %u\n"
                            "Terminal=false\nNoDisplay=true\nMimeType=%3;\n")
                            .arg(appName, execQuoted(executable), mimeTypes.join(';'));
  const QString applications =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
  if (auto error = writeFile(applications + "/" + desktopName, entry.toUtf8())) return error;

  QStringList ownedTypes;
  for (const QString& scheme : owned) ownedTypes << "x-scheme-handler/" + scheme;
  const QString mimeApps =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list";
  QFile current(mimeApps);
  QByteArray existing;
  if (current.exists()) {
    if (!current.open(QIODevice::ReadOnly)) return "cannot read " + mimeApps;
    existing = current.readAll();
  }
  return writeFile(mimeApps, withDefaults(existing, ownedTypes, desktopName));
}

}  // namespace corvanta::platform
