/*
 * Deletes a single file after looking at its type, and turns a failure into a message.
 */
#include "file_removal.h"

#include "platform/utf8_path.h"

#include <system_error>

namespace corvanta {

std::optional<std::string> remove_file_if_present(const std::filesystem::path& path) {
  std::error_code error;
  // Links are not followed, so a link to a directory is itself removed and a dangling link is not
  // taken for missing.
  const auto status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  // std::filesystem::remove would delete an empty directory, so an error is set to skip it.
  if (!error && status.type() == std::filesystem::file_type::directory)
    error = std::make_error_code(std::errc::is_a_directory);
  if (!error) std::filesystem::remove(path, error);
  if (error) return "failed to delete " + path_to_utf8(path) + ": " + error.message();
  return std::nullopt;
}

}  // namespace corvanta
