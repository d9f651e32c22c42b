#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace corvanta {

// Paths the host granted for reads outside the page's file-system scope:
// files the user dropped on a window or picked. Process-wide, only ever
// grown. Entries are canonical (symlinks and ".." resolved), so a grant names
// one file and cannot be widened by a link or a "..".

// Adds `path`. Fails with "grant_native_file_path_for_read: refusing relative
// path" for a relative path, or when the path cannot be resolved.
std::optional<std::string> grant_native_file_path_for_read(const std::filesystem::path& path);

// The canonical form of `path` when it was granted; else the error
// "<command>: refusing relative path" or "<command>: path was not granted by
// picker or drop". Read the returned path, not the requested one, so the file
// checked is the file read.
std::variant<std::filesystem::path, std::string> check_path_granted(
    const std::filesystem::path& path, const std::string& command);

}  // namespace corvanta
