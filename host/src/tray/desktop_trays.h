#pragma once

#include "shell/shell.h"

namespace corvanta::tray {

// The setup step's tray part: registers the tray state the commands use, then
// builds the main tray icon and the calendar tray icon, in that order. Either
// may fail ("[tray]", "[calendar_tray]" lines on standard error); start-up
// goes on without it.
void install_desktop_trays(shell::Shell& shell);

}  // namespace corvanta::tray
