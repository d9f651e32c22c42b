/*
 * Decides whether a path named in a file command may be used, and hands back its resolved form.
 * resolve_in_scope resolves the text with canonicalOf, then asks allowed, which compares the
 * result with freshly computed data folders and, for reads and writes, with the recorded grants. A
 * refusal travels as the string alternative of the variant, ready to show.
 */
#include "path_scope.h"

#include "path_grants.h"
#include "platform/data_dir.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace corvanta::fs_access {

namespace fs = std::filesystem;

namespace {

std::string refusal(const std::string& command, const std::string& requested,
                    const std::string& reason) {
  return command + ": path \"" + requested + "\" " + reason;
}

// The lexical fallback keeps a folder in the list even when the file system cannot resolve it.
fs::path canonicalOrLexical(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

// Resolves every symlink and "." / ".." of the existing part of the path. A
// link left on the way afterwards points nowhere: writing through it would
// create its target wherever it points, so it is refused.
std::variant<fs::path, std::string> canonicalOf(const std::string& command,
                                                const std::string& requested) {
  const fs::path path = path_from_utf8(requested);
  if (!path.is_absolute()) return command + ": refusing relative path \"" + requested + "\"";
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return refusal(command, requested, "cannot be resolved: " + error.message());
  fs::path prefix;
  // Walks down from the root: for /a/b it tests /, /a and /a/b. A part that does not exist yet is
  // no link, so a new file passes.
  for (const fs::path& part : resolved) {
    prefix /= part;
    if (fs::is_symlink(fs::symlink_status(prefix, error)))
      return refusal(command, requested, "leads through a symbolic link that points nowhere");
  }
  return resolved;
}

// Compares whole components, not characters: /data/app2 is not within /data/app, because the
// mismatch comes before the folder's end. The folder itself counts as within.
bool isWithin(const fs::path& path, const fs::path& folder) {
  auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end();
}

bool allowed(const fs::path& path, Access access) {
  const std::vector<fs::path> folders = data_folders();
  switch (access) {
    case Access::Read:
      return std::any_of(folders.begin(), folders.end(),
                         [&](const fs::path& folder) { return isWithin(path, folder); }) ||
             is_granted(GrantKind::PickedForRead, path);
    case Access::Write:
      // Equality, not isWithin: other files in a data folder need a save grant to be written.
      return std::any_of(
                 folders.begin(), folders.end(),
                 [&](const fs::path& folder) { return path == folder / kSecretsFallbackFile; }) ||
             is_granted(GrantKind::SavedForWrite, path);
    case Access::CreateFolder:
      return std::find(folders.begin(), folders.end(), path) != folders.end();
  }
  return false;
}

const char* scopeText(Access access) {
  switch (access) {
    case Access::Read:
      return "is outside the read scope (the data folders, or a path picked in an open dialog)";
    case Access::Write:
      return "is outside the write scope (the secrets file, or a path chosen in a save dialog)";
    case Access::CreateFolder:
      return "is outside the folder scope (the data folders)";
  }
  return "is outside the scope";
}

}  // namespace

std::vector<fs::path> data_folders() {
  std::vector<fs::path> folders{canonicalOrLexical(data_dir())};
  const char* roaming = std::getenv("APPDATA");
  if (roaming && *roaming && fs::path(roaming).is_absolute()) {
    // Both locations can resolve to the same folder, which is then listed once.
    fs::path folder = canonicalOrLexical(fs::path(roaming) / "Corvanta");
    if (folder != folders.front()) folders.push_back(std::move(folder));
  }
  return folders;
}

std::variant<fs::path, std::string> resolve_in_scope(const std::string& command,
                                                     const std::string& requested, Access access) {
  auto resolved = canonicalOf(command, requested);
  // The pointer is null when canonicalOf refused, so its own message passes through and the scope
  // is not consulted.
  if (auto* path = std::get_if<fs::path>(&resolved); path && !allowed(*path, access))
    return refusal(command, requested, scopeText(access));
  return resolved;
}

}  // namespace corvanta::fs_access
