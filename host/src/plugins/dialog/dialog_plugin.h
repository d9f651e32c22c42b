#pragma once

#include "shell/dispatcher.h"
#include "shell/plugins.h"

#include <QPointer>

#include <memory>

namespace corvanta {

namespace shell {
class Shell;
}

// Native dialogs for the page ("plugin:dialog|message", "open", "save"). Each
// is shown window-modal over the calling window and answers when the user is
// done; the event loop keeps running meanwhile.
class DialogPlugin : public shell::Plugin {
 public:
  void addCommands(shell::CommandTable& table) const;
  void started(shell::Shell& shell) override;

 private:
  // Where the calling windows are found; empty until the shell runs, and then
  // dialogs have no parent.
  std::shared_ptr<QPointer<shell::Shell>> shell_ = std::make_shared<QPointer<shell::Shell>>();
};

}  // namespace corvanta
