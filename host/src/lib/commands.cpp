#include "commands.h"

#include "plugins/fs/fs_commands.h"
#include "plugins/http/http_plugin.h"
#include "sqlite/db_commands.h"
#include "tcp/tcp_commands.h"

namespace corvanta {

using shell::CommandContext;
using shell::Mode;
using shell::params;

shell::CommandTable commandTable() {
  shell::CommandTable table;
  addNotificationCommands(table);
  addApplicationCommands(table);
  addWindowPluginCommands(table);
  addTcpCommands(table);
  addDatabaseCommands(table);
  addDataDirCommands(table);
  addRuntimeLogCommands(table);
  addUnscopedReadCommands(table);
  addFsPluginCommands(table);
  addHttpPluginCommands(table);
  return table;
}

void addNotificationCommands(shell::CommandTable& table) {
  // Toasts carry no actions back to the page, so there is nothing to cancel;
  // the call is accepted so the page's clean-up path stays uniform.
  table.add("cancel_notification", Mode::Sync, params<std::string>("emailId"),
            [](CommandContext&, const std::string&) { return shell::Answer::success(); });
}

void addApplicationCommands(shell::CommandTable& table) {
  table.add("menubar_quit", Mode::Sync, params<>(), [](CommandContext& context) {
    context.app.requestExit(0);
    return shell::Answer::success();
  });
}

}  // namespace corvanta
