/*
 * Turns a suggested file name into a single path part, finds a path for it that is not taken, and
 * strips execute permission from the saved file. freeDownloadPath cleans the name itself, so
 * callers pass it raw.
 */
#include "download_files.h"

#include <system_error>

namespace corvanta::downloads {

namespace fs = std::filesystem;

std::string safeDownloadName(const std::string& suggested) {
  const auto cut = suggested.find_last_of("/\\");
  std::string name = cut == std::string::npos ? suggested : suggested.substr(cut + 1);
  std::string kept;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) continue;
    kept.push_back(c);
  }
  // Dots and spaces are stripped together, so ". .notes" gives "notes", while ".." leaves nothing
  // and becomes "download".
  const auto first = kept.find_first_not_of(". ");
  kept = first == std::string::npos ? std::string() : kept.substr(first);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept.empty() ? "download" : kept;
}

fs::path freeDownloadPath(const fs::path& folder, const std::string& name) {
  const fs::path wanted = folder / safeDownloadName(name);
  std::error_code error;
  if (!fs::exists(wanted, error)) return wanted;
  // Only the last extension is split off: a taken "a.tar.gz" leads to "a.tar (1).gz".
  const std::string stem = wanted.stem().string();
  const std::string extension = wanted.extension().string();
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!fs::exists(candidate, error)) return candidate;
  }
}

void dropExecuteBits(const fs::path& file) {
  std::error_code error;
  fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove, error);
}

}  // namespace corvanta::downloads
