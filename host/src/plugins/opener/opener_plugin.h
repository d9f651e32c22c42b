#pragma once

#include "shell/dispatcher.h"

#include <QString>

namespace corvanta {

// Opens addresses and folders in the user's own applications: web links in
// the browser, "mailto:" and "tel:" in their handlers. Nothing else is opened,
// so a page can never make the host run a file or an unknown scheme.
void addOpenerCommands(shell::CommandTable& table);

// True for the addresses the opener may hand to the system.
bool openerAllows(const QString& url);

}  // namespace corvanta
