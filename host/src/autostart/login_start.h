#pragma once

#include "platform/registry.h"

#include <QString>

#include <optional>
#include <string>
#include <variant>

namespace corvanta::autostart {

// The start-at-login entry: the Run value "Corvanta" holds the command that
// starts the application hidden, and the desktop's autostart entry carries
// the same command, since that is what starts programs at login here.
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValue = "Corvanta";

// "\"<executable>\" --autostart"
std::string runCommand(const std::string& executable);

class LoginStart {
 public:
  LoginStart(platform::Registry& registry, QString autostartFile);

  // True when the Run value holds anything but white space; the path in it
  // is not compared with this executable. The answer, or an error text.
  std::variant<bool, std::string> enabled() const;
  // Writes the entry for `executable` (UTF-8), or removes it.
  std::optional<std::string> enable(const std::string& executable);
  std::optional<std::string> disable();

 private:
  platform::Registry& registry_;
  QString autostartFile_;
};

// The desktop's autostart entry of the application.
QString userAutostartEntry();

}  // namespace corvanta::autostart
