/*
 * Maps registry-style keys and values onto an INI file through a QSettings object made anew in
 * each call. Key and name pass through entryName, so reads, writes and deletes agree on where a
 * value lives. An existing but unreadable file stops a call before QSettings opens it, and
 * statusError turns the settings' state into text: after loading for a read, after sync for a
 * change.
 */
#include "ini_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace corvanta::platform {

namespace {

// A key path becomes a settings group ("\" separates keys, as "/" separates
// groups); a value name is encoded so that it stays one entry: "@" is the
// default value, as in exported registry files.
QString entryName(const std::string& key, const std::string& name) {
  QString group = QString::fromStdString(key);
  group.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Encoding turns a slash in the name into %2F and a literal "@" into %40, so the first adds no
  // group and the second does not collide with the default value: key A\B with name c/d gives
  // A/B/c%2Fd.
  QString value = name.empty()
                      ? QStringLiteral("@")
                      : QString::fromUtf8(QByteArray::fromStdString(name).toPercentEncoding());
  return group + QLatin1Char('/') + value;
}

std::optional<std::string> statusError(const QSettings& settings, const QString& file) {
  switch (settings.status()) {
    case QSettings::NoError:
      return std::nullopt;
    case QSettings::AccessError:
      return "cannot access " + file.toStdString();
    case QSettings::FormatError:
      return file.toStdString() + " is not a readable registry file";
  }
  return std::nullopt;
}

// An absent file is no error here, so a read goes on to answer Missing and a write can create the
// file.
std::optional<std::string> unreadable(const QString& file) {
  const QFileInfo info(file);
  if (info.exists() && !info.isReadable()) return "cannot read " + file.toStdString();
  return std::nullopt;
}

}  // namespace

IniRegistry::IniRegistry(QString file) : file_(std::move(file)) {}

RegistryRead IniRegistry::readText(const std::string& key, const std::string& name) const {
  if (auto error = unreadable(file_)) return {RegistryRead::Outcome::OpenFailed, *error};
  QSettings settings(file_, QSettings::IniFormat);
  if (auto error = statusError(settings, file_)) return {RegistryRead::Outcome::OpenFailed, *error};
  const QVariant value = settings.value(entryName(key, name));
  if (!value.isValid()) return {RegistryRead::Outcome::Missing, {}};
  return {RegistryRead::Outcome::Value, value.toString().toStdString()};
}

std::optional<std::string> IniRegistry::writeText(const std::string& key, const std::string& name,
                                                  const std::string& data) {
  if (!QDir().mkpath(QFileInfo(file_).absolutePath()))
    return "cannot create " + QFileInfo(file_).absolutePath().toStdString();
  if (auto error = unreadable(file_)) return error;
  QSettings settings(file_, QSettings::IniFormat);
  settings.setValue(entryName(key, name), QString::fromStdString(data));
  // Forces the change out now; without it the status checked next might not yet reflect the write.
  settings.sync();
  return statusError(settings, file_);
}

std::optional<std::string> IniRegistry::deleteValue(const std::string& key,
                                                    const std::string& name) {
  // With no file there is no value to remove, which counts as success.
  if (!QFileInfo::exists(file_)) return std::nullopt;
  if (auto error = unreadable(file_)) return error;
  QSettings settings(file_, QSettings::IniFormat);
  settings.remove(entryName(key, name));
  settings.sync();
  return statusError(settings, file_);
}

QString userRegistryFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Corvanta/registry.ini");
}

}  // namespace corvanta::platform
