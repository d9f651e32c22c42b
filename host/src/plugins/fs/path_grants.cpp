/*
 * Remembers which paths the user chose, in one set for reading and one for writing, for the life
 * of the process. grant_path stores a path in resolved form and is_granted looks for exactly that
 * form; nothing here removes a grant.
 */
#include "path_grants.h"

#include <mutex>
#include <set>
#include <system_error>

namespace corvanta::fs_access {

namespace {

// The mutex covers both sets; hold it for as long as a reference from of() is in use.
struct Grants {
  std::mutex mutex;
  std::set<std::filesystem::path> picked;
  std::set<std::filesystem::path> saved;

  std::set<std::filesystem::path>& of(GrantKind kind) {
    return kind == GrantKind::PickedForRead ? picked : saved;
  }
};

Grants& grants() {
  static Grants set;
  return set;
}

}  // namespace

std::optional<std::string> grant_path(GrantKind kind, const std::filesystem::path& path,
                                      const std::string& command) {
  if (!path.is_absolute()) return command + ": refusing relative path";
  std::error_code error;
  // The weak form also resolves a path whose last parts do not exist yet, as with a new save
  // target.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return command + ": cannot resolve path";
  Grants& set = grants();
  std::lock_guard lock(set.mutex);
  set.of(kind).insert(std::move(resolved));
  return std::nullopt;
}

// The caller must pass a resolved path. The match is exact, so a granted "/a" does not cover
// "/a/b".
bool is_granted(GrantKind kind, const std::filesystem::path& canonical) {
  Grants& set = grants();
  std::lock_guard lock(set.mutex);
  return set.of(kind).count(canonical) != 0;
}

}  // namespace corvanta::fs_access
