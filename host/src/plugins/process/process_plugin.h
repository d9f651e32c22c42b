#pragma once

#include "shell/plugins.h"
#include "shell/shell.h"

namespace corvanta {

// Process control for the page: "restart" ends the application and, once it
// has let go of its instance and its files, starts it again.
class ProcessPlugin : public shell::Plugin {
 public:
  void addCommands(shell::CommandTable& table);
  bool restartRequested() const { return restartRequested_; }

 private:
  bool restartRequested_ = false;
};

}  // namespace corvanta
