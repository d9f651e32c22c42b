#pragma once

#include <optional>
#include <string>

namespace corvanta::platform {

// The file of the system's bold sans-serif font as fontconfig resolves it,
// or none when fontconfig knows no font at all.
std::optional<std::string> boldSansFontFile();

}  // namespace corvanta::platform
