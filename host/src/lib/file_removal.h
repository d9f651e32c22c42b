#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvanta {

// Removes one file (or symlink). A missing file is not an error. A directory
// is never removed, so a name that happens to match a folder cannot empty it.
// Answers "failed to delete <path>: <system error>" on failure.
std::optional<std::string> remove_file_if_present(const std::filesystem::path& path);

}  // namespace corvanta
