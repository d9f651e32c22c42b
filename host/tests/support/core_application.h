#pragma once

namespace corvanta::testing {

// Makes sure the process has a QCoreApplication, as the host and the harness
// do: Qt's network classes need one even on threads of their own. It lives
// until the process ends.
void ensureCoreApplication();

}  // namespace corvanta::testing
