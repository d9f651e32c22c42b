#pragma once

#include "plugins/deep_link/deep_link_plugin.h"
#include "shell/shell.h"

#include <QStringList>

namespace corvanta {

// The one-time setup step, run on the event-loop thread when the loop starts.
// Optional desktop parts report their own failures and never stop start-up.
void setup_app(shell::Shell& shell, const QStringList& arguments, const DeepLinkPlugin& deepLinks);

// A later launch's hand-over: deep links to the deep-link plugin, then the
// launch arguments routed to the pages.
void on_second_instance(shell::Shell& shell, const DeepLinkPlugin& deepLinks,
                        const QStringList& arguments);

}  // namespace corvanta
