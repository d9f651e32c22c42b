#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// oauth_loopback_listen: one-redirect listeners on 127.0.0.1, on a thread of
// their own started with the command table.
void addOAuthLoopbackCommands(shell::CommandTable& table);

}  // namespace corvanta
