/*
 * Connects the single-instance guard to the shell's start-up: install tries to hand this launch
 * over, and started begins listening for later ones.
 */
#include "single_instance_plugin.h"

#include <QDir>

#include <cstdio>

namespace corvanta {

SingleInstancePlugin::SingleInstancePlugin(QString name, QStringList arguments,
                                           Handler onSecondInstance)
    : guard_(std::move(name)),
      arguments_(std::move(arguments)),
      onSecondInstance_(std::move(onSecondInstance)) {}

void SingleInstancePlugin::install(shell::ShellBuilder& builder) {
  if (guard_.handOver(arguments_, QDir::currentPath())) builder.exitBeforeStart(0);
}

void SingleInstancePlugin::started(shell::Shell& shell) {
  // The callback keeps a reference to the shell, so the shell must outlive the listening.
  const bool listening =
      guard_.listen([this, &shell](const QStringList& arguments, const QString& workingDirectory) {
        onSecondInstance_(shell, arguments, workingDirectory);
      });
  // Not fatal: this instance runs on without receiving later launches.
  if (!listening)
    std::fputs("[single-instance] cannot take the instance socket; later launches start anew\n",
               stderr);
}

}  // namespace corvanta
