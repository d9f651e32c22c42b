/*
 * Runs the window plugin's commands against a real shell window, and once against an application
 * in which the named window is not open. Commands go through the table by name, as a page's calls
 * would, and the tests compare the answers with the state that earlier commands left behind.
 */
#include "lib/commands.h"
#include "shell/shell.h"

#include "support/brotli_fixture.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace corvanta {
namespace {

using testing::callCommand;

class WindowCommands : public ::testing::Test {
 protected:
  WindowCommands()
      : assets_({{"/index.html", testing::brotliEncode("<title>t</title>")}}),
        commands_(commandTable()),
        shell_({"corvanta-test", storage_.path(), {}, {"main"}}, assets_, commands_, state_,
               nullptr) {
    shell::WindowSpec spec{"main", "index.html", "Corvanta", 500, 400, 0, 0, true};
    // Set apart from the positional fields so that the frameless flag can be checked below.
    spec.decorations = false;
    shell_.openWindow(spec);
  }

  // Runs a window command without arguments and returns its value. An error is recorded with the
  // command's name but does not stop the test.
  shell::Json ok(const std::string& command) {
    shell::Answer answer = callCommand(commands_, shell_, "plugin:window|" + command, "{}");
    EXPECT_TRUE(answer.ok()) << command << ": " << answer.error();
    return answer.value();
  }

  QTemporaryDir storage_;
  shell::AssetTable assets_;
  shell::CommandTable commands_;
  shell::ManagedState state_;
  shell::Shell shell_;
};

TEST_F(WindowCommands, ActOnTheCallingWindow) {
  shell::WebViewWindow& main = *shell_.window("main");
  EXPECT_TRUE(main.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(ok("title"), "Corvanta");
  EXPECT_EQ(ok("is_maximized"), false);
  // The window starts out not maximized, so the first toggle must maximize it and the second must
  // undo that.
  ok("toggle_maximize");
  EXPECT_EQ(ok("is_maximized"), true);
  ok("toggle_maximize");
  EXPECT_EQ(ok("is_maximized"), false);
  EXPECT_EQ(ok("is_visible"), true);
  ok("hide");
  EXPECT_EQ(ok("is_visible"), false);
  EXPECT_TRUE(ok("inner_size").contains("width"));
}

TEST(WindowCommandsWithoutWindow, NameTheMissingWindow) {
  testing::RecordingApp app;
  // The last argument names the calling window. The error has to name both the command and the
  // missing label.
  EXPECT_EQ(callCommand(commandTable(), app, "plugin:window|minimize", "{}", "calendar").error(),
            "plugin:window|minimize: the window \"calendar\" is not open");
}

}  // namespace
}  // namespace corvanta
