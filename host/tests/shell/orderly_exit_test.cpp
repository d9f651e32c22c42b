/*
 * Exercises an exit that first gives the page time to finish. request() runs the first callback,
 * whose result says whether there is a page to wait for. If there is, pageDrained() or the grace
 * timer triggers the second callback, whichever comes first; if not, the exit is immediate.
 */
#include "shell/orderly_exit.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>

namespace corvanta::shell {
namespace {

struct Recorder {
  int announced = 0;
  std::vector<int> exits;
};

TEST(OrderlyExit, WaitsForThePageAndExitsOnceWithTheFirstCode) {
  Recorder seen;
  // The comma operator counts the call and then returns true, which makes request() wait.
  OrderlyExit exit([&] { return ++seen.announced, true; },
                   [&](int code) { seen.exits.push_back(code); });
  exit.request(3);
  exit.request(0);
  EXPECT_EQ(seen.announced, 1);
  EXPECT_TRUE(seen.exits.empty());
  EXPECT_TRUE(exit.waiting());
  exit.pageDrained();
  // The repeated drain must not add a second exit, and the code stays 3, not the later 0.
  exit.pageDrained();
  EXPECT_EQ(seen.exits, std::vector<int>{3});
}

TEST(OrderlyExit, ExitsAfterTheGracePeriodWhenThePageNeverAnswers) {
  Recorder seen;
  OrderlyExit exit([] { return true; }, [&](int code) { seen.exits.push_back(code); }, 200);
  QElapsedTimer clock;
  clock.start();
  exit.request(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.exits.empty(); }, 2000));
  // Qt's coarse timers may fire up to 5 % early, and the clock reads whole milliseconds.
  EXPECT_GE(clock.elapsed(), 180);
  // A page that answers after the timeout must not cause another exit.
  exit.pageDrained();
  EXPECT_EQ(seen.exits.size(), 1u);
}

TEST(OrderlyExit, ExitsAtOnceWithoutAPageAndIgnoresADrainBeforeAnyRequest) {
  Recorder seen;
  OrderlyExit exit([] { return false; }, [&](int code) { seen.exits.push_back(code); });
  exit.pageDrained();
  EXPECT_TRUE(seen.exits.empty());
  exit.request(1);
  EXPECT_EQ(seen.exits, std::vector<int>{1});
}

}  // namespace
}  // namespace corvanta::shell
