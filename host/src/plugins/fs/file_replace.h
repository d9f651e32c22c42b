#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta::fs_access {

// Replaces the file at `path` with `contents`. The bytes go to a file beside
// it that is then renamed over it, so a crash leaves the old file or the new
// one, never half of one (the secrets file is rewritten whole on every
// change). Answers the system's error text on failure. `ownerOnly` makes the
// new file readable and writable by the user alone (secrets).
std::optional<std::string> replace_file(const std::filesystem::path& path,
                                        std::string_view contents, bool ownerOnly = false);

// The same, with the bytes of the file `from`, copied in chunks.
std::optional<std::string> replace_file_with_copy(const std::filesystem::path& from,
                                                  const std::filesystem::path& path);

}  // namespace corvanta::fs_access
