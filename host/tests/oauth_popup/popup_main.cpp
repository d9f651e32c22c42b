// Runs the sign-in window suites in a QApplication on the offscreen platform,
// with a real web engine. The engine trusts a test certificate authority made
// for this run (an NSS database in a temporary home), and the runtime log
// goes to a temporary data folder.
#include "oauth_popup/popup_fixture.h"
#include "oauth_popup/sign_in_schemes.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <unistd.h>
#include <cstdlib>
#include <optional>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no authority.
  std::optional<corvanta::testing::PopupEnvironment> environment;
  if (!GTEST_FLAG_GET(list_tests)) environment.emplace();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
  // Chromium's sandbox cannot run as root; tests as root run without it.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  corvanta::oauth::registerSignInSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
