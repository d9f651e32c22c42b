#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvanta {

// Reads a whole file into `contents`. On failure answers the system's error
// text (e.g. "No such file or directory") and leaves `contents` unspecified.
std::optional<std::string> read_whole_file(const std::filesystem::path& path,
                                           std::string& contents);

}  // namespace corvanta
