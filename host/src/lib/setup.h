#pragma once

#include "shell/shell.h"

#include <QStringList>

namespace corvanta {

// The one-time setup step, run on the event-loop thread when the loop starts.
void setup_app(shell::Shell& shell, const QStringList& arguments);

}  // namespace corvanta
