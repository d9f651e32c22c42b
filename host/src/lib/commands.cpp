#include "commands.h"

#include "calendar_tray/calendar_tray_commands.h"
#include "oauth_popup/loopback_commands.h"
#include "plugins/fs/fs_commands.h"
#include "plugins/http/http_plugin.h"
#include "sqlite/db_commands.h"
#include "sse/sse_commands.h"
#include "tcp/tcp_commands.h"

namespace corvanta {

shell::CommandTable commandTable() {
  shell::CommandTable table;
  addNotificationCommands(table);
  addAlarmCommands(table);
  addTrayBadgeCommands(table);
  addAutostartCommands(table);
  addDefaultMailerCommands(table);
  addCalendarTrayCommands(table);
  addWindowPluginCommands(table);
  addTcpCommands(table);
  addSseCommands(table);
  addOAuthLoopbackCommands(table);
  addDatabaseCommands(table);
  addDataDirCommands(table);
  addRuntimeLogCommands(table);
  addUnscopedReadCommands(table);
  addFsPluginCommands(table);
  addHttpPluginCommands(table);
  return table;
}

}  // namespace corvanta
