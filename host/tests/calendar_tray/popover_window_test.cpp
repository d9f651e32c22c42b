/*
 * Drives toggle_calendar_popover against a shell that records the names of the events it emits.
 * The first toggle creates the "calendar" window, and later ones hide and show that same window.
 * Tests look the window up by its label, so comparing pointers tells reuse from a rebuild.
 */
#include "calendar_tray/popover_window.h"

#include "calendar_tray/recording_shell.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>

namespace corvanta::calendar_tray {
namespace {

class PopoverToggle : public ::testing::Test, protected testing::ShellFixture {};

TEST_F(PopoverToggle, FirstToggleBuildsTheBorderlessFixedSizePopover) {
  ASSERT_EQ(shell_.window("calendar"), nullptr);
  toggle_calendar_popover(shell_);
  shell::WebViewWindow* popover = shell_.window("calendar");
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_EQ(popover->windowTitle(), "Calendar");
  EXPECT_TRUE(popover->url().path().endsWith("/menubar.html"))
      << popover->url().toString().toStdString();
  EXPECT_EQ(popover->size(), QSize(324, 848));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(popover->minimumSize(), QSize(324, 848));
  EXPECT_EQ(popover->maximumSize(), QSize(324, 848));
  const Qt::WindowFlags flags = popover->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  // Window types are overlapping values within the mask, not single bits, so testFlag(Qt::Tool)
  // could also accept another type. Masking and comparing is exact.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "kept out of the taskbar";
  EXPECT_EQ(shell_.emitted, std::vector<std::string>{"menubar-opened"});
}

TEST_F(PopoverToggle, TogglingHidesAndShowsTheSameWindowAgain) {
  toggle_calendar_popover(shell_);
  shell::WebViewWindow* popover = shell_.window("calendar");
  toggle_calendar_popover(shell_);
  // Because hiding does not destroy the window, the pointer taken before the toggle can still be
  // used below.
  EXPECT_EQ(shell_.window("calendar"), popover) << "the page lives on while hidden";
  EXPECT_FALSE(popover->isVisible());
  EXPECT_EQ(shell_.emitted.size(), 1u) << "hiding announces nothing";
  toggle_calendar_popover(shell_);
  EXPECT_EQ(shell_.window("calendar"), popover);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_EQ(shell_.emitted, (std::vector<std::string>{"menubar-opened", "menubar-opened"}));
}

TEST_F(PopoverToggle, ShowsInsideTheWorkArea) {
  toggle_calendar_popover(shell_);
  const QRect frame = shell_.window("calendar")->frameGeometry();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Only the left and top edges are checked: a work area smaller than the popover cannot hold it
  // whole, and placement then pins it to that corner.
  EXPECT_GE(frame.left(), area.left());
  EXPECT_GE(frame.top(), area.top());
}

TEST_F(PopoverToggle, AHiddenPopoverShowsAgainAtItsFixedSize) {
  toggle_calendar_popover(shell_);
  shell::WebViewWindow* popover = shell_.window("calendar");
  // Hidden directly, not by a toggle. The next toggle must go by the window's real visibility; a
  // remembered open state would make it hide the popover again.
  popover->hide();
  toggle_calendar_popover(shell_);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_EQ(popover->size(), QSize(324, 848));
}

}  // namespace
}  // namespace corvanta::calendar_tray
