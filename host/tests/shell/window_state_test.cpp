/*
 * Starts the window-state plugin on shells that share a temporary folder: one run saves the
 * geometry, a second shell with a new plugin on the same file must get it back, and unusable files
 * must still leave a usable window. The fixture's folder outlives each shell, so the file links
 * the runs. A test opens the window, then starts the plugin, and only then looks at the geometry.
 */
#include "plugins/window_state/window_state_plugin.h"

#include "support/brotli_fixture.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fstream>

namespace corvanta {
namespace {

class WindowState : public ::testing::Test {
 protected:
  std::unique_ptr<shell::Shell> newShell() {
    auto shell = std::make_unique<shell::Shell>(
        shell::ShellConfig{"corvanta-test", storage_.path(), {}, {"main"}}, assets_, commands_,
        state_, nullptr);
    shell::WindowSpec spec{"main", "index.html", "Corvanta", 900, 600, 400, 300, false};
    shell->openWindow(spec);
    return shell;
  }
  std::filesystem::path file() const {
    return std::filesystem::path(storage_.path().toStdString()) / ".window-state.json";
  }

  QTemporaryDir storage_;
  shell::AssetTable assets_{{{"/index.html", testing::brotliEncode("<title>t</title>")}}};
  shell::CommandTable commands_;
  shell::ManagedState state_;
};

TEST_F(WindowState, TheSizeAndPositionOfOneRunAreThoseOfTheNext) {
  {
    // The inner scope destroys the first shell and plugin, so nothing held in those two objects
    // can reach the second run.
    auto shell = newShell();
    WindowStatePlugin plugin(file());
    plugin.started(*shell);
    shell->window("main")->setGeometry(40, 50, 700, 500);
    plugin.save();
  }
  auto shell = newShell();
  WindowStatePlugin plugin(file());
  plugin.started(*shell);
  EXPECT_EQ(shell->window("main")->size(), QSize(700, 500));
  EXPECT_EQ(shell->window("main")->pos(), QPoint(40, 50));
}

struct BadState {
  const char* name;
  const char* text;
};

class UnusableWindowState : public WindowState, public ::testing::WithParamInterface<BadState> {};

TEST_P(UnusableWindowState, LeavesTheWindowAsConfiguredOrWithinItsLimits) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // plugin reads it.
  std::ofstream(file()) << GetParam().text;
  auto shell = newShell();
  WindowStatePlugin plugin(file());
  plugin.started(*shell);
  const QSize size = shell->window("main")->size();
  // A stored 10 by 10 must be raised to at least 400 by 300; a file that is ignored leaves 900 by
  // 600, which passes too.
  EXPECT_GE(size.width(), 400);
  EXPECT_GE(size.height(), 300);
  // Never parked somewhere no screen shows.
  EXPECT_NE(shell->window("main")->pos(), QPoint(-20000, -20000));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableWindowState,
    ::testing::Values(BadState{"NotJson", "{ not json"}, BadState{"NotAnObject", "[1,2]"},
                      BadState{"WrongTypes", R"({"main":{"width":"wide","height":null}})"},
                      BadState{"TooSmall", R"({"main":{"width":10,"height":10,"x":0,"y":0}})"},
                      BadState{"OffScreen",
                               R"({"main":{"width":800,"height":600,"x":-20000,"y":-20000}})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvanta
