#pragma once

#include <filesystem>
#include <string>

namespace corvanta::downloads {

// A name the page (or a message's sender) suggested, made safe for a folder:
// its last path part, without control characters or leading dots; "download"
// when nothing is left.
std::string safeDownloadName(const std::string& suggested);

// A path in `folder` for `name` that no file takes yet: "name.ext", then
// "name (1).ext", "name (2).ext" and so on; never over an existing file.
std::filesystem::path freeDownloadPath(const std::filesystem::path& folder,
                                       const std::string& name);

// Clears every execute bit of a finished download: nothing saved from a
// message can be run from a file manager by a double click.
void dropExecuteBits(const std::filesystem::path& file);

}  // namespace corvanta::downloads
