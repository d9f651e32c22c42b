#include "lib/commands.h"
#include "support/recording_app.h"
#include "tray_badge/tray_badge_state.h"

#include <gtest/gtest.h>

namespace corvanta::tray_badge {
namespace {

class NoWindow : public shell::WindowControl {
 public:
  void minimize() override {}
  void toggleMaximize() override {}
  void requestClose() override {}
  void hideWindow() override {}
  void startDragging() override {}
  bool maximized() const override { return false; }
  bool minimized() const override { return false; }
  bool visible() const override { return true; }
  bool focused() const override { return false; }
  std::string title() const override { return "Corvanta"; }
  double scaleFactor() const override { return 1; }
  Size innerSize() const override { return {800, 600}; }
  Size outerSize() const override { return {800, 600}; }
};

// An application with a main window (or none) whose badge display records
// what it was told.
class BadgeApp : public testing::RecordingApp {
 public:
  shell::WindowControl* windowControl(const std::string& label) override {
    return hasMain && label == "main" ? &main : nullptr;
  }
  bool hasMain = true;
  NoWindow main;
};

class RecordingDisplay : public BadgeDisplay {
 public:
  std::optional<std::string> show(const BadgeImage& image, std::uint32_t count) override {
    shown.emplace_back(count, image);
    return failure;
  }
  std::optional<std::string> clear() override {
    ++cleared;
    return failure;
  }
  std::vector<std::pair<std::uint32_t, BadgeImage>> shown;
  int cleared = 0;
  std::optional<std::string> failure;
};

class BadgeCommand : public ::testing::Test {
 protected:
  void SetUp() override { app.state().manage(state); }
  shell::Answer call(const std::string& args) {
    return testing::callCommand(table, app, "set_taskbar_badge", args);
  }

  BadgeApp app;
  std::shared_ptr<TrayBadgeState> state = std::make_shared<TrayBadgeState>();
  std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
  shell::CommandTable table = commandTable();
};

TEST_F(BadgeCommand, RefusesBeforeTheBadgeIsInitialised) {
  EXPECT_EQ(call(R"({"count":3})").error(), "tray_badge not initialized");
}

TEST_F(BadgeCommand, NeedsTheMainWindow) {
  state->initialize(std::nullopt, display);
  app.hasMain = false;
  EXPECT_EQ(call(R"({"count":3})").error(), "main window not available");
}

TEST_F(BadgeCommand, ZeroClearsAndACountShowsTheDrawnBadge) {
  state->initialize(std::nullopt, display);
  ASSERT_TRUE(call(R"({"count":0})").ok());
  EXPECT_EQ(display->cleared, 1);
  shell::Answer shown = call(R"({"count":3})");
  ASSERT_TRUE(shown.ok());
  EXPECT_TRUE(shown.value().is_null());
  ASSERT_EQ(display->shown.size(), 1u);
  EXPECT_EQ(display->shown[0].first, 3u);
  EXPECT_EQ(display->shown[0].second, renderBadge(3, nullptr));
}

TEST_F(BadgeCommand, TheFirstInitialisationWins) {
  state->initialize(std::nullopt, display);
  auto other = std::make_shared<RecordingDisplay>();
  state->initialize(std::vector<std::uint8_t>{1, 2}, other);
  ASSERT_TRUE(call(R"({"count":1})").ok());
  EXPECT_EQ(display->shown.size(), 1u);
  EXPECT_TRUE(other->shown.empty());
  EXPECT_EQ(state->font(), nullptr);
}

TEST_F(BadgeCommand, DisplayFailuresNameTheOperation) {
  state->initialize(std::nullopt, display);
  display->failure = "no overlay";
  EXPECT_EQ(call(R"({"count":0})").error(), "set_overlay_icon clear: no overlay");
  EXPECT_EQ(call(R"({"count":5})").error(), "set_overlay_icon: no overlay");
}

TEST_F(BadgeCommand, CountsOutsideUnsigned32BitsAreRefused) {
  state->initialize(std::nullopt, display);
  for (const char* args : {R"({"count":-1})", R"({"count":4294967296})", R"({"count":1.5})"})
    EXPECT_NE(call(args).error().find("invalid args `count` for command `set_taskbar_badge`"),
              std::string::npos)
        << args;
  EXPECT_TRUE(display->shown.empty());
}

}  // namespace
}  // namespace corvanta::tray_badge
