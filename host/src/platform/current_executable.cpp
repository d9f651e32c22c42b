/*
 * Finds the running program's path by reading the /proc/self/exe link, or gives the error message
 * when that fails.
 */
#include "current_executable.h"

#include <system_error>

namespace corvanta::platform {

std::variant<std::filesystem::path, std::string> currentExecutable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return error.message();
  return path;
}

}  // namespace corvanta::platform
