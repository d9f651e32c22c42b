#pragma once

#include "shell/shell.h"
#include "tray/tray_state.h"

#include <optional>
#include <string>

namespace corvanta::calendar_tray {

// Builds the calendar tray icon ("calendar": today's day number, tooltip
// "Corvanta Calendar", the menu of `calendar_tray_menu` on a left or right
// click, a left click toggling the popover), adds it to `trays` and starts
// the day ticker. Answers the error when the icon cannot be built.
std::optional<std::string> init_calendar_tray(shell::Shell& shell, tray::TrayState& trays);

}  // namespace corvanta::calendar_tray
