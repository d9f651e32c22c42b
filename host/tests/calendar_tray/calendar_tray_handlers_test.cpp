/*
 * Checks the calendar tray's menu and the two handlers that turn tray input into actions. The menu
 * test fixes the item ids; the menu-event tests pass such ids to the handler with a counting
 * callback and a recording app, so a popover toggle can be told from an emitted event. The
 * icon-event test counts toggles in the same way but needs no app.
 */
#include "calendar_tray/calendar_tray_handlers.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

namespace corvanta::calendar_tray {
namespace {

using tray::ButtonState;
using tray::MouseButton;
using Kind = tray::TrayIconEvent::Kind;

TEST(CalendarTrayMenu, OpenAndHideInThatOrder) {
  const std::vector<tray::TrayMenuItem> menu = calendar_tray_menu();
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].id, "tray-cal:open");
  EXPECT_EQ(menu[0].text, "Open Calendar");
  EXPECT_EQ(menu[1].id, "tray-cal:hide");
  EXPECT_EQ(menu[1].text, "Hide Calendar Icon");
}

TEST(CalendarTrayMenuEvent, OpenTogglesThePopover) {
  testing::RecordingApp app;
  int toggles = 0;
  on_calendar_tray_menu_event(
      app, [&] { ++toggles; }, "tray-cal:open");
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(app.events.empty());
}

TEST(CalendarTrayMenuEvent, HideEmitsItsOwnIdAsTheEvent) {
  testing::RecordingApp app;
  int toggles = 0;
  on_calendar_tray_menu_event(
      app, [&] { ++toggles; }, "tray-cal:hide");
  EXPECT_EQ(toggles, 0);
  // ASSERT ends the test when nothing was emitted, since events[0] below would then read past the
  // end.
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].target, "*");
  EXPECT_EQ(app.events[0].name, "tray-cal:hide");
  EXPECT_TRUE(app.events[0].payload.is_null());
}

TEST(CalendarTrayMenuEvent, OtherIdsAreIgnored) {
  testing::RecordingApp app;
  int toggles = 0;
  // Ids are matched exactly and by case: the "tray:" prefix, upper-case letters and an empty id
  // all lead to no toggle, no event and no exit.
  for (const char* id : {"tray:show", "tray:quit", "tray-cal:OPEN", ""})
    on_calendar_tray_menu_event(
        app, [&] { ++toggles; }, id);
  EXPECT_EQ(toggles, 0);
  EXPECT_TRUE(app.events.empty());
  EXPECT_FALSE(app.exitCode);
}

TEST(CalendarTrayIconEvent, OnlyALeftClickReleaseToggles) {
  int toggles = 0;
  const auto toggle = [&] { ++toggles; };
  on_calendar_tray_icon_event({Kind::Click, MouseButton::Left, ButtonState::Up}, toggle);
  EXPECT_EQ(toggles, 1);
  // Each of these differs from the accepted event in a single field. Reacting to the press as well
  // as the release would toggle twice per click and undo itself.
  for (tray::TrayIconEvent other :
       {tray::TrayIconEvent{Kind::Click, MouseButton::Left, ButtonState::Down},
        tray::TrayIconEvent{Kind::Click, MouseButton::Right, ButtonState::Up},
        tray::TrayIconEvent{Kind::Click, MouseButton::Middle, ButtonState::Up},
        tray::TrayIconEvent{Kind::DoubleClick, MouseButton::Left, ButtonState::Up}})
    on_calendar_tray_icon_event(other, toggle);
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace corvanta::calendar_tray
