#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// The table of page-callable commands. Each family registers itself in
// `commandTable()`, one line per family.
shell::CommandTable commandTable();

// Families whose bodies live with their subsystem.
void addNotificationCommands(shell::CommandTable& table);
void addAlarmCommands(shell::CommandTable& table);
void addTrayBadgeCommands(shell::CommandTable& table);
void addAutostartCommands(shell::CommandTable& table);
void addDefaultMailerCommands(shell::CommandTable& table);
void addWindowPluginCommands(shell::CommandTable& table);
void addDataDirCommands(shell::CommandTable& table);
void addRuntimeLogCommands(shell::CommandTable& table);
void addUnscopedReadCommands(shell::CommandTable& table);

}  // namespace corvanta
