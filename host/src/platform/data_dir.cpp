#include "platform/data_dir.h"

#include "platform/utf8_path.h"

#include <QStandardPaths>

#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace corvanta {

namespace {
// A relative value would put the databases wherever the process was started,
// so it counts as not set.
const char* absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value || !std::filesystem::path(value).is_absolute()) return nullptr;
  return value;
}

// The per-user data folder. Qt passes a relative XDG_DATA_HOME or HOME
// through unchanged; the XDG rules say to ignore those, so fall back to the
// account's home folder from the user database.
std::filesystem::path userDataHome() {
  const std::filesystem::path qt =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdU16String();
  if (qt.is_absolute()) return qt;
  if (const char* home = absoluteEnv("HOME")) return std::filesystem::path(home) / ".local/share";
#ifndef _WIN32
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    std::filesystem::path home(entry->pw_dir);
    if (home.is_absolute()) return home / ".local/share";
  }
#endif
  return std::filesystem::path("/tmp");
}
}  // namespace

std::filesystem::path data_dir() {
  if (const char* local = absoluteEnv("LOCALAPPDATA"))
    return std::filesystem::path(local) / "Corvanta";
  if (const char* roaming = absoluteEnv("APPDATA"))
    return std::filesystem::path(roaming) / "Corvanta";
  return userDataHome() / "Corvanta";
}

std::optional<std::string> create_data_dir() {
  const std::filesystem::path dir = data_dir();
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return "failed to create " + path_to_utf8(dir) + ": " + error.message();
  return std::nullopt;
}

}  // namespace corvanta
