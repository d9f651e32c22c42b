#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// The page's file access ("plugin:fs|..."): reads, writes and folders within
// the scopes of path_scope.h. Every body runs on a worker.
void addFsPluginCommands(shell::CommandTable& table);

}  // namespace corvanta
