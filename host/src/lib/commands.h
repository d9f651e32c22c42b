#pragma once

#include "shell/access_policy.h"
#include "shell/dispatcher.h"

#include <functional>
#include <memory>

namespace corvanta {

namespace keychain {
class CredentialStore;
}

// A family of commands that needs the application's shell (its windows, the
// web engine, native dialogs): the part that owns those facilities adds it.
using CommandFamily = std::function<void(shell::CommandTable&)>;

// What the command families need from the process that serves them. A family
// whose facility is absent is not served: the bridge harness has no shell and
// leaves the shell's families empty; unit suites pass nothing at all.
struct CommandDeps {
  // Where the keychain commands keep the page's secrets.
  std::shared_ptr<keychain::CredentialStore> credentials;
  // Which window may call which command; without one, every window may call
  // every command.
  std::shared_ptr<const shell::AccessPolicy> accessPolicy;
  // The shell's families.
  CommandFamily signInWindows;
  CommandFamily deepLinks;
  CommandFamily opener;
  CommandFamily dialogs;
  CommandFamily process;
  CommandFamily windowState;
};

// The table of page-callable commands: every family is added in
// `commandTable()`, one line per family.
shell::CommandTable commandTable(const CommandDeps& deps = {});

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
