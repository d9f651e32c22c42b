/*
 * Keeps one process-wide set of canonical paths: granting adds to it and checking looks a path up
 * in it. Both resolve the path in the same way first, so a request spelled differently from the
 * grant still matches. The set is used only under its mutex.
 */
#include "read_grants.h"

#include <mutex>
#include <set>
#include <system_error>

namespace corvanta {

namespace {

struct Grants {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
};

Grants& grants() {
  static Grants set;
  return set;
}

// Resolves every symlink and "." / ".." of the existing part of the path, so
// equal files compare equal and a lexical trick cannot match another file.
std::optional<std::filesystem::path> canonicalForm(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return resolved;
}

}  // namespace

std::optional<std::string> grant_native_file_path_for_read(const std::filesystem::path& path) {
  if (!path.is_absolute()) return "grant_native_file_path_for_read: refusing relative path";
  auto resolved = canonicalForm(path);
  if (!resolved) return "grant_native_file_path_for_read: cannot resolve path";
  // The path is resolved before the lock is taken, so file-system work does not hold up other
  // threads.
  Grants& set = grants();
  std::lock_guard lock(set.mutex);
  set.paths.insert(std::move(*resolved));
  return std::nullopt;
}

std::variant<std::filesystem::path, std::string> check_path_granted(
    const std::filesystem::path& path, const std::string& command) {
  if (!path.is_absolute()) return command + ": refusing relative path";
  const std::string refused = command + ": path was not granted by picker or drop";
  auto resolved = canonicalForm(path);
  // A path that cannot be resolved gets the same answer as one that was not granted.
  if (!resolved) return refused;
  Grants& set = grants();
  std::lock_guard lock(set.mutex);
  if (!set.paths.count(*resolved)) return refused;
  return std::move(*resolved);
}

}  // namespace corvanta
