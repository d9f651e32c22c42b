#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// tcp_connect, tcp_write, tcp_start_tls and tcp_close over tcp::TcpState.
void addTcpCommands(shell::CommandTable& table);

}  // namespace corvanta
