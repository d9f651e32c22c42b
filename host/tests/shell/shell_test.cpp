/*
 * Tests the order in which plugins are installed and the life of windows in a shell. Plugins go in
 * by slot and are installed by the list in one pass. Windows are keyed by label: opening a label
 * again destroys the earlier window, and the release callback reports the label of each page that
 * goes away.
 */
#include "shell/shell.h"

#include "support/brotli_fixture.h"

#include <gtest/gtest.h>
#include <QPointer>

#include <QTemporaryDir>
#include <algorithm>

namespace corvanta::shell {
namespace {

// Writes its id to a shared log when installed, so the log shows the order of the calls. It keeps
// only a reference, so the log must outlive it.
class OrderProbe : public Plugin {
 public:
  OrderProbe(std::vector<int>& log, int id) : log_(log), id_(id) {}
  void install(ShellBuilder&) override { log_.push_back(id_); }

 private:
  std::vector<int>& log_;
  int id_;
};

TEST(PluginList, InstallsInSlotOrderWhateverTheOrderOfAdding) {
  std::vector<int> log;
  PluginList plugins;
  plugins.add(PluginSlot::WindowState, std::make_unique<OrderProbe>(log, 12));
  plugins.add(PluginSlot::SingleInstance, std::make_unique<OrderProbe>(log, 1));
  plugins.add(PluginSlot::Http, std::make_unique<OrderProbe>(log, 4));
  plugins.add(PluginSlot::Http, std::make_unique<OrderProbe>(log, 40));  // replaces
  ShellBuilder builder;
  plugins.installAll(builder);
  // Id 4 is missing because the second plugin added to the Http slot took its place; 40 then runs
  // in that slot, between 1 and 12.
  EXPECT_EQ(log, (std::vector<int>{1, 40, 12}));
}

TEST(Shell, OpeningALabelAgainReplacesTheWindow) {
  QTemporaryDir storage;
  const AssetTable assets({{"/index.html", testing::brotliEncode("<title>t</title>")}});
  const CommandTable commands;
  ManagedState state;
  ShellConfig config{"corvanta-test", storage.path(), {}, {"main"}};
  Shell shell(config, assets, commands, state, nullptr);

  WindowSpec spec{"main", "index.html", "Corvanta", 400, 300, 0, 0, false};
  // A QPointer turns null when its object is destroyed, so the check below can tell that the first
  // window is really gone and not just hidden.
  QPointer<WebViewWindow> first = &shell.openWindow(spec);
  spec.title = "Corvanta again";
  WebViewWindow& second = shell.openWindow(spec);

  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(shell.window("main"), &second);
  EXPECT_EQ(second.windowTitle(), "Corvanta again");
  EXPECT_EQ(shell.window("calendar"), nullptr);
}

TEST(Shell, APageLeftBehindIsReleasedByItsWindowLabel) {
  QTemporaryDir storage;
  const AssetTable assets({{"/index.html", testing::brotliEncode("<title>t</title>")}});
  const CommandTable commands;
  ManagedState state;
  std::vector<std::string> released;
  {
    // The inner block ends the shell before the final check, while the log of labels lives on
    // outside it.
    Shell shell({"corvanta-test", storage.path(), {}, {"main", "calendar"}}, assets, commands,
                state, nullptr, [&](const std::string& label) { released.push_back(label); });
    WindowSpec spec{"main", "index.html", "Corvanta", 400, 300, 0, 0, false};
    shell.openWindow(spec);
    EXPECT_TRUE(released.empty());
    shell.openWindow(spec);  // replaces the first window and its page
    EXPECT_EQ(released, std::vector<std::string>{"main"});
    shell.openWindow({"calendar", "index.html", "Calendar", 300, 300, 0, 0, false});
  }
  // Closing the shell lets go of every page.
  std::sort(released.begin(), released.end());
  // Sorted, so the test does not depend on the order of closing. "main" appears twice: once for
  // the replaced page and once for the page open at the end.
  EXPECT_EQ(released, (std::vector<std::string>{"calendar", "main", "main"}));
}

}  // namespace
}  // namespace corvanta::shell
