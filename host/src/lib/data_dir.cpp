/*
 * Works out the host's data folder from two environment variables, tried in order, and otherwise
 * from Qt's generic data location.
 */
#include "data_dir.h"

#include <QStandardPaths>

#include <cstdlib>
#include <string>

namespace corvanta {

namespace {
const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset; joining onto it would give the relative path "Corvanta".
  return value && *value ? value : nullptr;
}
}  // namespace

std::filesystem::path data_dir() {
  if (const char* local = nonEmptyEnv("LOCALAPPDATA"))
    return std::filesystem::path(local) / "Corvanta";
  if (const char* roaming = nonEmptyEnv("APPDATA"))
    return std::filesystem::path(roaming) / "Corvanta";
  // XDG data home (normally ~/.local/share): the per-user data folder here.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return std::filesystem::path(base.toStdString()) / "Corvanta";
}

}  // namespace corvanta
