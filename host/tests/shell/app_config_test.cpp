#include "app_config/app_config.h"

#include <gtest/gtest.h>

namespace corvanta::app_config {
namespace {

TEST(AppConfig, DefinesTheMainWindowAndItsPlugins) {
  const AppConfig config = build_context();
  EXPECT_EQ(config.productName, "Corvanta");
  EXPECT_EQ(config.identifier, "com.corvanta");
  ASSERT_EQ(config.windows.size(), 1u);
  const shell::WindowSpec& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Corvanta");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1280, 840));
  EXPECT_EQ(std::make_pair(main.minWidth, main.minHeight), std::make_pair(900, 600));
  EXPECT_FALSE(main.decorations);
  EXPECT_EQ(config.deepLinkSchemes,
            (std::vector<std::string>{"com.corvanta", "corvanta", "mailto"}));
  ASSERT_EQ(config.updater.endpoints.size(), 1u);
  EXPECT_TRUE(config.updater.endpoints[0].rfind("https://", 0) == 0);
  EXPECT_TRUE(config.updater.endpoints[0].find("/windows/latest.json") != std::string::npos);
  EXPECT_EQ(config.updater.installMode, "passive");
}

}  // namespace
}  // namespace corvanta::app_config
