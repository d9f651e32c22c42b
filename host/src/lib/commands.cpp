/*
 * Assembles the table of commands the pages can call. `commandTable` starts from an empty table
 * and hands it to one registration function after another. The fixed families are added
 * unconditionally, while the keychain needs a credential store and the shell's families need their
 * callback to be set. The access policy is attached last, and the finished table is returned by
 * value.
 */
#include "commands.h"

#include "calendar_tray/calendar_tray_commands.h"
#include "keychain/keychain_commands.h"
#include "oauth_popup/loopback_commands.h"
#include "plugins/fs/fs_commands.h"
#include "plugins/http/http_plugin.h"
#include "sqlite/db_commands.h"
#include "sse/sse_commands.h"
#include "tcp/tcp_commands.h"

namespace corvanta {

namespace {

// Calling an empty std::function throws std::bad_function_call, so an absent family has to be
// skipped here.
void addIfServed(shell::CommandTable& table, const CommandFamily& family) {
  if (family) family(table);
}

// The page's answer to "terminate": its shutdown work is done, the process may exit.
void addShutdownCommands(shell::CommandTable& table) {
  table.add("shutdown_drained", shell::Mode::Sync, shell::params<>(),
            [](shell::CommandContext& context) {
              context.app.pageDrained(context.window);
              return shell::Answer::success();
            });
}

}  // namespace

shell::CommandTable commandTable(const CommandDeps& deps) {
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
  addShutdownCommands(table);
  // Without a store the keychain commands are not registered at all, instead of being present and
  // failing.
  if (deps.credentials) keychain::addKeychainCommands(table, deps.credentials);
  addIfServed(table, deps.signInWindows);
  addIfServed(table, deps.deepLinks);
  addIfServed(table, deps.opener);
  addIfServed(table, deps.dialogs);
  addIfServed(table, deps.process);
  addIfServed(table, deps.windowState);
  table.setAccessPolicy(deps.accessPolicy);
  return table;
}

}  // namespace corvanta
