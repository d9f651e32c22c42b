/*
 * Keeps start at login in two places, a Run value in the registry and a desktop autostart file.
 * enable writes the value and then the file, disable removes them in the same order, and enabled
 * reads the value alone. From enable and disable an empty optional means success and a text is the
 * error.
 */
#include "login_start.h"

#include "platform/desktop_entry.h"

#include <QFile>
#include <QStringList>

namespace corvanta::autostart {

namespace {

std::string valuePath() { return std::string(kRunKey) + "\\" + kRunValue; }

// The Run value's command in the desktop entry's quoting.
QString autostartEntry(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\nType=Application\nName=Corvanta\nExec=%1 --autostart\n"
             "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
      .arg(platform::execQuoted(executable));
}

}  // namespace

// The quotes hold a path with spaces together: /opt/my app/host becomes "/opt/my app/host"
// --autostart.
std::string runCommand(const std::string& executable) {
  return "\"" + executable + "\" --autostart";
}

LoginStart::LoginStart(platform::Registry& registry, QString autostartFile)
    : registry_(registry), autostartFile_(std::move(autostartFile)) {}

std::variant<bool, std::string> LoginStart::enabled() const {
  using Outcome = platform::RegistryRead::Outcome;
  const platform::RegistryRead read = registry_.readText(kRunKey, kRunValue);
  switch (read.outcome) {
    // A key that cannot be opened counts as off, just like a missing value; a failed read of the
    // value is reported as an error instead.
    case Outcome::OpenFailed:
    case Outcome::Missing:
      return false;
    case Outcome::ReadFailed:
      return "read HKCU\\" + valuePath() + ": " + read.text;
    case Outcome::Value:
      // A value of two spaces trims to nothing and so counts as off.
      return !QString::fromStdString(read.text).trimmed().isEmpty();
  }
  return false;
}

std::optional<std::string> LoginStart::enable(const std::string& executable) {
  if (auto error = registry_.writeText(kRunKey, kRunValue, runCommand(executable)))
    return "set HKCU\\" + valuePath() + ": " + *error;
  if (auto error = platform::writeWholeFile(
          autostartFile_, autostartEntry(QString::fromStdString(executable)).toUtf8())) {
    // A failed enable leaves nothing behind: the run value alone would report
    // start at login as on while the desktop never starts the application.
    registry_.deleteValue(kRunKey, kRunValue);
    return "set HKCU\\" + valuePath() + ": " + error->toStdString();
  }
  return std::nullopt;
}

std::optional<std::string> LoginStart::disable() {
  if (auto error = registry_.deleteValue(kRunKey, kRunValue))
    return "delete HKCU\\" + valuePath() + ": " + *error;
  QFile entry(autostartFile_);
  // An entry file that is already gone is no error.
  if (entry.exists() && !entry.remove())
    return "delete HKCU\\" + valuePath() + ": " + entry.errorString().toStdString();
  return std::nullopt;
}

QString userAutostartEntry() {
  return platform::userAutostartFolder() + QStringLiteral("/com.corvanta.desktop");
}

}  // namespace corvanta::autostart
