/*
 * Checks tray start-up on a machine without a system tray, the main tray's need for a window icon,
 * and raising the main window. The tests share the shell fixture's state, where
 * install_desktop_trays leaves a TrayState even when no tray could be built.
 */
#include "tray/desktop_trays.h"

#include "calendar_tray/recording_shell.h"
#include "tray/main_tray.h"
#include "tray/tray_state.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace corvanta::tray {
namespace {

class DesktopTrays : public ::testing::Test, protected testing::ShellFixture {};

// Here (the offscreen platform, no session bus) there is no tray at all.
TEST_F(DesktopTrays, WithoutATrayStartUpGoesOnAndTheStateIsThere) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a system tray is available";
  // An icon is set so that a missing one cannot be the error reported in place of the missing
  // tray.
  QGuiApplication::setWindowIcon(QIcon(QPixmap(16, 16)));
  ::testing::internal::CaptureStderr();
  install_desktop_trays(shell_);
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("[tray] build returned err (continuing without tray): no system tray is "
                        "available"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("[calendar_tray] build returned err (continuing without calendar tray): "
                        "no system tray is available"),
            std::string::npos)
      << output;
  ASSERT_TRUE(state_.has<TrayState>());
  // The state exists, yet holds no icon for either tray.
  EXPECT_EQ(state_.get<TrayState>().icon("main"), nullptr);
  EXPECT_EQ(state_.get<TrayState>().icon("calendar"), nullptr);
  // The icon belongs to the whole application, so it is cleared for the tests that follow.
  QGuiApplication::setWindowIcon(QIcon());
}

TEST_F(DesktopTrays, TheMainTrayNeedsTheDefaultWindowIcon) {
  QGuiApplication::setWindowIcon(QIcon());
  TrayState trays([] {});
  const std::optional<std::string> error = build_main_tray(shell_, trays);
  ASSERT_TRUE(error);
  // rfind from position 0 tests for a prefix, leaving the rest of the message free.
  EXPECT_EQ(error->rfind("default-window-icon", 0), 0u) << *error;
  EXPECT_EQ(trays.icon("main"), nullptr);
}

TEST_F(DesktopTrays, RaisingTheMainWindowShowsAndActivatesIt) {
  install_desktop_trays(shell_);
  shell::WindowSpec spec{"main", "index.html", "Corvanta", 400, 300, 0, 0, false};
  shell::WebViewWindow& main = shell_.openWindow(spec);
  // Starting minimised means that raising has to restore the window, not merely leave it visible.
  main.showMinimized();
  state_.get<TrayState>().raiseMainWindow();
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(main.isMinimized());
}

}  // namespace
}  // namespace corvanta::tray
