#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// oauth_open_in_webview and oauth_close_popup: the in-app sign-in window.
void addOAuthPopupCommands(shell::CommandTable& table);

}  // namespace corvanta
