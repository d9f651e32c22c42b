#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace corvanta::platform {

// The full path of the running executable, or the system's error text.
std::variant<std::filesystem::path, std::string> currentExecutable();

}  // namespace corvanta::platform
