#pragma once

#include "platform/single_instance.h"
#include "shell/plugins.h"
#include "shell/shell.h"

#include <functional>

namespace corvanta {

// The single-instance guard as a shell plugin: a launch that finds a running
// instance hands it its arguments and ends before any window exists.
class SingleInstancePlugin : public shell::Plugin {
 public:
  using Handler = std::function<void(shell::Shell&, const QStringList& arguments,
                                     const QString& workingDirectory)>;

  SingleInstancePlugin(QString name, QStringList arguments, Handler onSecondInstance);

  void install(shell::ShellBuilder& builder) override;
  void started(shell::Shell& shell) override;

 private:
  platform::SingleInstance guard_;
  QStringList arguments_;
  Handler onSecondInstance_;
};

}  // namespace corvanta
