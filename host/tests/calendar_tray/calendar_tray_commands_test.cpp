#include "calendar_tray/calendar_tray_handlers.h"
#include "lib/commands.h"
#include "tray/fake_tray_icon.h"
#include "tray/tray_state.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace corvanta {
namespace {

using testing::callCommand;

class FakeWindow : public shell::WindowControl {
 public:
  void minimize() override {}
  void toggleMaximize() override {}
  void requestClose() override {}
  void hideWindow() override { shown = false; }
  void startDragging() override {}
  bool maximized() const override { return false; }
  bool minimized() const override { return false; }
  bool visible() const override { return shown; }
  bool focused() const override { return false; }
  std::string title() const override { return "Calendar"; }
  double scaleFactor() const override { return 1; }
  Size innerSize() const override { return {324, 848}; }
  Size outerSize() const override { return {324, 848}; }

  bool shown = true;
};

// The desktop as the commands see it: windows by label, and the tray state
// once the setup step has registered it.
class DesktopApp : public testing::RecordingApp {
 public:
  shell::WindowControl* windowControl(const std::string& label) override {
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second.get();
  }

  void withTrays() {
    auto trays = std::make_shared<tray::TrayState>([this] { ++raised; });
    trays->add(calendar_tray::kCalendarTrayId, icon);
    state().manage(trays);
  }

  std::map<std::string, std::unique_ptr<FakeWindow>> windows;
  std::shared_ptr<testing::FakeTrayIcon> icon = std::make_shared<testing::FakeTrayIcon>();
  int raised = 0;
};

class CalendarTrayCommands : public ::testing::Test {
 protected:
  CalendarTrayCommands() {
    app_.windows["calendar"] = std::make_unique<FakeWindow>();
    app_.windows["main"] = std::make_unique<FakeWindow>();
    app_.withTrays();
  }

  shell::Json ok(const std::string& command, const std::string& args = "{}") {
    shell::Answer answer = callCommand(table_, app_, command, args, "calendar");
    EXPECT_TRUE(answer.ok()) << command << ": " << answer.error();
    return answer.value();
  }

  bool popoverShown() { return app_.windows["calendar"]->shown; }

  shell::CommandTable table_ = commandTable();
  DesktopApp app_;
};

TEST_F(CalendarTrayCommands, CloseHidesThePopover) {
  EXPECT_TRUE(ok("menubar_close").is_null());
  EXPECT_FALSE(popoverShown());
  EXPECT_TRUE(app_.windows["main"]->shown);
  EXPECT_TRUE(app_.events.empty());
}

TEST_F(CalendarTrayCommands, OpenMainRaisesTheMainWindowAndLeavesThePopover) {
  EXPECT_TRUE(ok("menubar_open_main").is_null());
  EXPECT_EQ(app_.raised, 1);
  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].target, "*");
  EXPECT_EQ(app_.events[0].name, "tray-calendar");
  EXPECT_TRUE(app_.events[0].payload.is_null());
  EXPECT_TRUE(popoverShown());
}

TEST_F(CalendarTrayCommands, QuitExitsWithCodeZero) {
  EXPECT_TRUE(ok("menubar_quit").is_null());
  EXPECT_EQ(app_.exitCode, 0);
}

TEST_F(CalendarTrayCommands, HidingTheTrayIconHidesThePopoverToo) {
  EXPECT_TRUE(ok("set_calendar_tray_visible", R"({"visible":false})").is_null());
  EXPECT_FALSE(app_.icon->shown);
  EXPECT_FALSE(popoverShown());
}

TEST_F(CalendarTrayCommands, ShowingTheTrayIconLeavesAHiddenPopoverHidden) {
  ok("set_calendar_tray_visible", R"({"visible":false})");
  EXPECT_TRUE(ok("set_calendar_tray_visible", R"({"visible":true})").is_null());
  EXPECT_TRUE(app_.icon->shown);
  EXPECT_FALSE(popoverShown());
}

TEST_F(CalendarTrayCommands, ShowingTheTrayIconLeavesAnOpenPopoverOpen) {
  ok("set_calendar_tray_visible", R"({"visible":true})");
  EXPECT_TRUE(popoverShown());
}

TEST_F(CalendarTrayCommands, VisibleMustBeABoolean) {
  for (const char* args : {R"({})", R"({"visible":"false"})", R"({"visible":0})"}) {
    shell::Answer answer = callCommand(table_, app_, "set_calendar_tray_visible", args);
    ASSERT_FALSE(answer.ok()) << args;
    EXPECT_EQ(
        answer.error().rfind("invalid args `visible` for command `set_calendar_tray_visible`", 0),
        0u)
        << answer.error();
  }
  EXPECT_TRUE(app_.icon->shown);
  EXPECT_TRUE(popoverShown());
}

// Without a desktop (no tray built, no popover yet, as in the test harness)
// every command still answers null.
TEST(CalendarTrayCommandsWithoutDesktop, AnswerNullAndDoWhatNeedsNoDesktop) {
  testing::RecordingApp app;
  const shell::CommandTable table = commandTable();
  for (const char* args : {R"({"visible":false})", R"({"visible":true})"})
    EXPECT_TRUE(callCommand(table, app, "set_calendar_tray_visible", args).ok());
  EXPECT_TRUE(callCommand(table, app, "menubar_close", "{}").ok());
  shell::Answer open = callCommand(table, app, "menubar_open_main", "{}");
  ASSERT_TRUE(open.ok());
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].name, "tray-calendar");
}

TEST(CalendarTrayCommandsWithoutTrayIcon, HidingStillHidesThePopover) {
  DesktopApp app;
  app.windows["calendar"] = std::make_unique<FakeWindow>();
  app.state().manage(std::make_shared<tray::TrayState>([] {}));  // the tray failed to build
  ASSERT_TRUE(
      callCommand(commandTable(), app, "set_calendar_tray_visible", R"({"visible":false})").ok());
  EXPECT_FALSE(app.windows["calendar"]->shown);
}

}  // namespace
}  // namespace corvanta
