#include "tray/main_tray_handlers.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvanta::tray {
namespace {

using Kind = TrayIconEvent::Kind;

TEST(MainTrayMenu, ListsTheFiveItemsInOrder) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const TrayMenuItem& item : main_tray_menu()) items.emplace_back(item.id, item.text);
  EXPECT_EQ(items,
            (std::vector<std::pair<std::string, std::string>>{{"tray:show", "Show Corvanta"},
                                                              {"tray:compose", "Compose"},
                                                              {"tray:add-account", "Add Account"},
                                                              {"tray:settings", "Settings"},
                                                              {"tray:quit", "Quit"}}));
}

struct MenuCase {
  const char* id;
  bool raises;
  std::optional<std::string> event;
  std::optional<int> exitCode;
};

class MainTrayMenuEvent : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MainTrayMenuEvent, RaisesEmitsOrQuitsAsTheItemSays) {
  const MenuCase& item = GetParam();
  testing::RecordingApp app;
  std::vector<std::string> order;  // raise and emit, in the order they happened
  on_tray_menu_event(
      app, [&] { order.push_back("raise:" + std::to_string(app.events.size())); }, item.id);
  EXPECT_EQ(!order.empty(), item.raises);
  if (item.raises)
    EXPECT_EQ(order, std::vector<std::string>{"raise:0"}) << "raised before the emit";
  if (item.event) {
    ASSERT_EQ(app.events.size(), 1u);
    EXPECT_EQ(app.events[0].target, "*");
    EXPECT_EQ(app.events[0].name, *item.event);
    EXPECT_TRUE(app.events[0].payload.is_null());
  } else {
    EXPECT_TRUE(app.events.empty());
  }
  EXPECT_EQ(app.exitCode, item.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Items, MainTrayMenuEvent,
    ::testing::Values(MenuCase{"tray:show", true, std::nullopt, std::nullopt},
                      MenuCase{"tray:compose", false, "tray-compose", std::nullopt},
                      MenuCase{"tray:add-account", true, "tray-add-account", std::nullopt},
                      MenuCase{"tray:settings", true, "tray-settings", std::nullopt},
                      MenuCase{"tray:quit", false, std::nullopt, 0},
                      MenuCase{"tray-cal:open", false, std::nullopt, std::nullopt},
                      MenuCase{"tray:SHOW", false, std::nullopt, std::nullopt},
                      MenuCase{"", false, std::nullopt, std::nullopt}));

struct IconCase {
  TrayIconEvent event;
  bool raises;
};

class MainTrayIconEvent : public ::testing::TestWithParam<IconCase> {};

TEST_P(MainTrayIconEvent, OnlyALeftClickReleaseRaisesTheWindow) {
  int raised = 0;
  on_tray_icon_event(GetParam().event, [&] { ++raised; });
  EXPECT_EQ(raised, GetParam().raises ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Events, MainTrayIconEvent,
    ::testing::Values(IconCase{{Kind::Click, MouseButton::Left, ButtonState::Up}, true},
                      IconCase{{Kind::Click, MouseButton::Left, ButtonState::Down}, false},
                      IconCase{{Kind::Click, MouseButton::Right, ButtonState::Up}, false},
                      IconCase{{Kind::Click, MouseButton::Middle, ButtonState::Up}, false},
                      IconCase{{Kind::DoubleClick, MouseButton::Left, ButtonState::Up}, false}));

}  // namespace
}  // namespace corvanta::tray
