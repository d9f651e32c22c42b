#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// The sign-in windows' commands: the OAuth popup and the captcha window.
void addSignInWindowCommands(shell::CommandTable& table);

}  // namespace corvanta
