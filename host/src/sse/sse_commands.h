#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// sse_connect and sse_disconnect over one stream table, created with the
// command table and started on first use.
void addSseCommands(shell::CommandTable& table);

}  // namespace corvanta
