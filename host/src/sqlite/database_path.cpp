#include "database_path.h"

#include <system_error>

namespace corvanta::sqlite {

namespace {

// weakly_canonical resolves links only along the part of the path that
// exists; a dangling link there would still be followed by SQLite when it
// creates the file. Refuse a path whose first missing element is a link.
bool endsInDanglingLink(const std::filesystem::path& path) {
  std::filesystem::path prefix;
  for (const auto& element : path) {
    prefix /= element;
    std::error_code error;
    if (std::filesystem::exists(prefix, error)) continue;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(prefix, error));
  }
  return false;
}

}  // namespace

bool isInsideDirectory(const std::string& path, const std::filesystem::path& directory) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const std::filesystem::path candidate(path);
  if (!candidate.is_absolute() || endsInDanglingLink(candidate)) return false;
  std::error_code error;
  const std::filesystem::path file = std::filesystem::weakly_canonical(candidate, error);
  if (error) return false;
  const std::filesystem::path root = std::filesystem::weakly_canonical(directory, error);
  if (error) return false;
  const std::filesystem::path relative = file.lexically_relative(root);
  if (relative.empty() || relative == ".") return false;
  return *relative.begin() != "..";
}

}  // namespace corvanta::sqlite
