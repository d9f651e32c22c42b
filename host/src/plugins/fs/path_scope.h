#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace corvanta::fs_access {

// What the page's file access may touch. Each is the least its features use.
enum class Access {
  Read,          // the data folders and all inside them; paths picked in an open dialog
  Write,         // the secrets fallback file of each data folder; paths chosen in a save dialog
  CreateFolder,  // the data folders themselves (their parents are created with them)
};

inline constexpr const char* kSecretsFallbackFile = "secrets-fallback.json";

// The data folders, canonical: the host's data directory and, when APPDATA is
// set, "Corvanta" under it. Computed afresh, as the data directory is.
std::vector<std::filesystem::path> data_folders();

// The canonical form of `requested` (UTF-8) when `access` to it is allowed,
// else a refusal that names the command and the path. Use the returned path,
// so the path checked is the path used.
std::variant<std::filesystem::path, std::string> resolve_in_scope(const std::string& command,
                                                                  const std::string& requested,
                                                                  Access access);

}  // namespace corvanta::fs_access
