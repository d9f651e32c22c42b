/*
 * Records the application as a URL scheme handler in the user's desktop files, and looks up which
 * handler is recorded. Registration writes the desktop entry first and then rewrites mimeapps.list
 * through withDefaults, so a default is set only once the entry it names exists. Lookup runs
 * defaultIn over the candidate files in order and stops at the first one holding a usable entry.
 * Both directions build their keys as "x-scheme-handler/" plus the scheme.
 */
#include "xdg_url_handlers.h"

#include "desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvanta::platform {

namespace {

// Sets "<key>=<value>" in the [Default Applications] group, leaving every
// other line of the user's file as it was.
QByteArray withDefaults(const QByteArray& existing, const QStringList& keys, const QString& value) {
  QList<QByteArray> lines = existing.split('\n');
  // A final newline leaves an empty last piece; dropping it keeps the join below from adding a
  // blank line on every rewrite. Empty input ends up with no lines, so the group header becomes
  // the first.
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
      // Repeated lines for the key are all rewritten, so no older choice remains in this group.
      if (lines[i].startsWith(prefix)) {
        lines[i] = line;
        replaced = true;
      }
    }
    // A new line goes at the end of the group, and groupEnd moves with it so that later keys are
    // searched for and inserted in the widened range.
    if (!replaced) lines.insert(groupEnd++, line);
  }
  return lines.join('\n') + '\n';
}

// The first entry of `key` in the [Default Applications] group, if any.
std::optional<QString> defaultIn(const QByteArray& content, const QByteArray& key) {
  bool inGroup = false;
  for (const QByteArray& raw : content.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      inGroup = line == "[Default Applications]";
      continue;
    }
    if (!inGroup || !line.startsWith(key + "=")) continue;
    // The value is a semicolon-separated list: ";a.desktop;b.desktop;" gives a.desktop. If its
    // entries are all blank, the scan goes on to later lines.
    for (const QByteArray& entry : line.mid(key.size() + 1).split(';'))
      if (!entry.trimmed().isEmpty()) return QString::fromUtf8(entry.trimmed());
  }
  return std::nullopt;
}

}  // namespace

SchemeHandlerChoice defaultSchemeHandler(const QString& scheme) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QStringList files;
  // Desktop names keep their order, so One:Two looks in one-mimeapps.list, two-mimeapps.list and
  // then mimeapps.list.
  for (const QString& desktop :
       qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
    files << config + "/" + desktop.toLower() + "-mimeapps.list";
  files << config + "/mimeapps.list";
  const QByteArray key = "x-scheme-handler/" + scheme.toUtf8();
  for (const QString& path : files) {
    QFile file(path);
    if (!file.exists()) continue;
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, "cannot read " + path};
    if (auto entry = defaultIn(file.readAll(), key)) return {entry, std::nullopt};
  }
  return {};
}

std::optional<QString> registerUrlSchemeHandlers(const QString& appId, const QString& appName,
                                                 const QString& executable,
                                                 const QStringList& schemes,
                                                 const QStringList& owned) {
  const QString desktopName = appId + ".desktop";
  QStringList mimeTypes;
  for (const QString& scheme : schemes) mimeTypes << "x-scheme-handler/" + scheme;
  // %u is not a numbered marker, so arg leaves it in place for the launcher to fill with the URL.
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %u\n"
                            "Terminal=false\nNoDisplay=true\nMimeType=%3;\n")
                            .arg(appName, execQuoted(executable), mimeTypes.join(';'));
  const QString applications = userApplicationsFolder();
  if (auto error = writeWholeFile(applications + "/" + desktopName, entry.toUtf8())) return error;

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
  return writeWholeFile(mimeApps, withDefaults(existing, ownedTypes, desktopName));
}

}  // namespace corvanta::platform
