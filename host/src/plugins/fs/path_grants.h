#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvanta::fs_access {

// Paths the user chose in a native dialog: a file or folder picked to open is
// granted for reading, the target of a save for writing. Process-wide, only
// ever grown. Entries are canonical, so a grant names one path and cannot be
// widened by a symlink or a "..".
enum class GrantKind { PickedForRead, SavedForWrite };

// Fails with "<command>: refusing relative path" or "<command>: cannot
// resolve path" and grants nothing then.
std::optional<std::string> grant_path(GrantKind kind, const std::filesystem::path& path,
                                      const std::string& command);

// Whether `canonical` (already resolved) was granted as `kind`.
bool is_granted(GrantKind kind, const std::filesystem::path& canonical);

}  // namespace corvanta::fs_access
