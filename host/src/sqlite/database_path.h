#pragma once

#include <filesystem>
#include <string>

namespace corvanta::sqlite {

// Whether `path` names a file strictly inside `directory` once both are
// resolved (symbolic links followed, "." and ".." removed). Relative paths
// and paths holding a NUL character are refused: SQLite would resolve the
// first against the working folder and cut the second short.
bool isInsideDirectory(const std::string& path, const std::filesystem::path& directory);

}  // namespace corvanta::sqlite
