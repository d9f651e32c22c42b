#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvanta {

// The folder where the host keeps its files: "Corvanta" under LOCALAPPDATA,
// else APPDATA (each when set to an absolute path), else under this
// platform's per-user data folder. Never relative, so the files cannot follow
// the working directory. Computed afresh on every call; never created here.
std::filesystem::path data_dir();

// Creates the data directory and its parents when missing. Answers the
// command error "failed to create <dir>: <system error>" on failure.
std::optional<std::string> create_data_dir();

}  // namespace corvanta
