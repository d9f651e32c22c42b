#include "platform/session_end.h"

#include <gtest/gtest.h>
#include <QTest>

#include <csignal>

namespace corvanta::platform {
namespace {

TEST(SessionEndWatcher, TurnsSigtermIntoACallbackOnTheEventLoopAndRestoresTheDefaultAfter) {
  {
    int calls = 0;
    SessionEndWatcher watcher([&] { ++calls; });
    // The process survives the signal; the callback waits for the event loop.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 2000));
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 2000));
  }
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace corvanta::platform
