/*
 * Registers the restart command, which only records the wish and asks for an exit.
 */
#include "process_plugin.h"

namespace corvanta {

void ProcessPlugin::addCommands(shell::CommandTable& table) {
  table.add("plugin:process|restart", shell::Mode::Sync, shell::params<>(),
            [this](shell::CommandContext& context) {
              // Set before the exit request, so shutdown code already sees it.
              restartRequested_ = true;
              context.app.requestExit(0);
              return shell::Answer::success();
            });
}

}  // namespace corvanta
