/*
 * Checks that the ticker redraws the tray icon only when the day differs from the one it last
 * drew. The ticker asks for the day through a callback that reads today_, so a test changes the
 * date by assigning that field and calls check() itself instead of waiting for the timer.
 */
#include "calendar_tray/day_ticker.h"

#include "calendar_tray/day_icon.h"
#include "tray/fake_tray_icon.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace corvanta::calendar_tray {
namespace {

class DayTickerTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::FakeTrayIcon> icon_ = std::make_shared<testing::FakeTrayIcon>();
  int today_ = 31;
  // Must stay below icon_, since members are built in declaration order. It starts with 31 as the
  // day already drawn, equal to today_, so a check finds nothing to do until a test changes the
  // day.
  DayTicker ticker_{icon_, std::nullopt, 31, [this] { return today_; }};
};

TEST_F(DayTickerTest, LeavesTheIconAloneWhileTheDayIsTheSame) {
  ticker_.check();
  ticker_.check();
  EXPECT_TRUE(icon_->images.empty());
}

TEST_F(DayTickerTest, RedrawsOnceWhenTheDayChanges) {
  today_ = 1;  // past midnight into a new month
  ticker_.check();
  ASSERT_EQ(icon_->images.size(), 1u);
  EXPECT_EQ(icon_->images[0].pixels, render_calendar_day_icon(1, std::nullopt).pixels);
  EXPECT_EQ(ticker_.dayDrawn(), 1);
  ticker_.check();
  EXPECT_EQ(icon_->images.size(), 1u);
  today_ = 2;
  ticker_.check();
  EXPECT_EQ(icon_->images.size(), 2u);
  EXPECT_EQ(ticker_.dayDrawn(), 2);
}

TEST_F(DayTickerTest, FirstLooksAMinuteAfterItStarts) {
  today_ = 1;
  ticker_.start();
  // The day has already changed, so a check made at once on start would show up as an image while
  // events are processed for 100 ms. The full minute is covered by the constant alone.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(icon_->images.empty());
  EXPECT_EQ(DayTicker::kIntervalMs, 60'000);
}

TEST(TodayDayOfMonth, IsADayOfTheMonth) {
  const int day = today_day_of_month();
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 31);
}

}  // namespace
}  // namespace corvanta::calendar_tray
