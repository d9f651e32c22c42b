#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvanta {

// Command arguments and answers are UTF-8. A plain std::string conversion
// would use the ANSI code page on Windows, so paths cross the boundary here.
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace corvanta
