#pragma once

#include <filesystem>

namespace corvanta {

// The folder where the host keeps its files: "Corvanta" under LOCALAPPDATA,
// else APPDATA (each when set and not empty), else under this platform's
// per-user data folder. Computed afresh on every call; never created here.
std::filesystem::path data_dir();

}  // namespace corvanta
