/*
 * Creates a QCoreApplication unless one exists.
 */
#include "support/core_application.h"

#include <QCoreApplication>

#include <memory>

namespace corvanta::testing {

void ensureCoreApplication() {
  if (QCoreApplication::instance()) return;
  // Static, because QCoreApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "host_tests";
  static char* argv[] = {name, nullptr};
  static auto application = std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace corvanta::testing
