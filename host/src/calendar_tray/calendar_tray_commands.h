#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// The popover's commands: `menubar_close`, `menubar_open_main`,
// `menubar_quit` and `set_calendar_tray_visible`. None of them fails; where
// the desktop part they act on is missing they leave it out.
void addCalendarTrayCommands(shell::CommandTable& table);

}  // namespace corvanta
