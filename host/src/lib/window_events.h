#pragma once

#include "shell/shell.h"

namespace corvanta {

// The window-event handler: closing the main window hides it to the tray,
// the calendar popover hides when it loses focus, and dropped files are
// granted for reading and announced to every page. Returns true to keep the
// window open.
bool on_main_window_event(shell::AppHandle& app, shell::WebViewWindow& window,
                          const shell::WindowEvent& event);

// Shows, unminimizes and focuses the main window, if there is one.
void raise_main_window(shell::Shell& shell);

}  // namespace corvanta
