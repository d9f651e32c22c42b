#pragma once

#include "shell/args.h"

#include <filesystem>
#include <string>
#include <variant>

namespace corvanta::notify {

// The file extension for a picture's content type (exact, case-sensitive);
// "bin" for any type not listed.
std::string avatarExtension(const std::string& contentType);

// The cache of sender pictures: one file per picture in `folder`, named by
// the SHA-256 of its bytes and an extension from its type.
class AvatarCache {
 public:
  explicit AvatarCache(std::filesystem::path folder);

  // Stores `bytes` as "<sha>.<ext>" unless a file with those very bytes is
  // there, and answers the file's path, or an error text. Bytes that do not
  // hash to `sha` are refused; a file under the name whose content does not
  // match (a torn or tampered write) is replaced.
  std::variant<std::filesystem::path, std::string> store(const std::string& sha,
                                                         const std::string& contentType,
                                                         const shell::Bytes& bytes) const;

 private:
  std::filesystem::path folder_;
};

// The cache in the data directory's "avatars" folder.
std::filesystem::path avatarFolder();

}  // namespace corvanta::notify
