#pragma once

#include "shell/shell.h"
#include "tray_state.h"

#include <optional>
#include <string>

namespace corvanta::tray {

// Builds the main tray icon ("main": the application's default window icon,
// no tooltip, the menu of `main_tray_menu` on a right click) and adds it to
// `trays`. Answers the error when it cannot be built.
std::optional<std::string> build_main_tray(shell::Shell& shell, TrayState& trays);

}  // namespace corvanta::tray
