#include "shell/shell.h"

#include "support/brotli_fixture.h"

#include <gtest/gtest.h>
#include <QPointer>
#include <QTemporaryDir>

namespace corvanta::shell {
namespace {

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
  QPointer<WebViewWindow> first = &shell.openWindow(spec);
  spec.title = "Corvanta again";
  WebViewWindow& second = shell.openWindow(spec);

  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(shell.window("main"), &second);
  EXPECT_EQ(second.windowTitle(), "Corvanta again");
  EXPECT_EQ(shell.window("calendar"), nullptr);
}

}  // namespace
}  // namespace corvanta::shell
