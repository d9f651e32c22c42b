#pragma once

#include "shell/shell.h"
#include "shell/window_spec.h"

namespace corvanta::calendar_tray {

// The popover window "calendar": the page "menubar.html" in a borderless
// 324 x 848 window.
shell::WindowSpec calendar_popover_spec();

// Shows the popover next to the cursor, or hides it when it is showing. The
// window is built the first time and afterwards only shown and hidden, so its
// page lives on between openings. Each showing emits "menubar-opened".
void toggle_calendar_popover(shell::Shell& shell);

}  // namespace corvanta::calendar_tray
