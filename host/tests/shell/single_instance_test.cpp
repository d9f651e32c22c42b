/*
 * Tests how launches sharing a name find each other: the first one listens, a later one hands over
 * its arguments and working directory, and the name becomes free when the holder ends. The
 * listener works on this thread's event loop, so the other side runs in std::async while spinUntil
 * keeps the loop turning.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <future>
#include <thread>

namespace corvanta::platform {
namespace {

// A fresh name for each test keeps it apart from other tests and from a copy of the application
// already running.
QString uniqueName() { return "corvanta-test-" + QUuid::createUuid().toString(QUuid::Id128); }

// Runs the event loop until `done` holds or a few seconds pass.
void spinUntil(const std::function<bool()>& done) {
  // Checks `done` every 5 ms and gives up after 5 seconds without reporting it, so the caller has
  // to check the outcome itself.
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  tick.start(5);
  loop.exec();
}

TEST(SingleInstance, ALaterLaunchHandsItsArgumentsToTheRunningOne) {
  const QString name = uniqueName();
  SingleInstance running(name);
  QStringList received;
  QString workingDirectory;
  ASSERT_TRUE(running.listen([&](const QStringList& arguments, const QString& cwd) {
    received = arguments;
    workingDirectory = cwd;
  }));

  const QStringList handed{"/usr/bin/corvanta", "mailto:a@b.c", "--compose", "ünï €"};
  auto later = std::async(std::launch::async,
                          [&] { return SingleInstance(name).handOver(handed, "/home/x"); });
  // A wait of zero seconds only polls the future; a blocking wait here would stop the event loop
  // that the running instance needs.
  spinUntil([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_TRUE(later.get());
  // The list includes non-ASCII text, which has to arrive unchanged.
  EXPECT_EQ(received, handed);
  EXPECT_EQ(workingDirectory, "/home/x");
}

TEST(SingleInstance, WithoutARunningInstanceNothingIsHandedOver) {
  const QString name = uniqueName();
  EXPECT_FALSE(SingleInstance(name).isRunning());
  EXPECT_FALSE(SingleInstance(name).handOver({"x"}, "/"));
}

TEST(SingleInstance, OnlyOneInstanceHoldsTheNameAndItIsFreedWhenItEnds) {
  const QString name = uniqueName();
  {
    SingleInstance first(name);
    ASSERT_TRUE(first.listen(nullptr));
    SingleInstance second(name);
    auto probe = std::async(std::launch::async, [&] { return second.listen(nullptr); });
    spinUntil([&] { return probe.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_FALSE(probe.get());
  }
  // The block above has destroyed the holder, so the same name can be taken again.
  SingleInstance next(name);
  EXPECT_TRUE(next.listen(nullptr));
}

}  // namespace
}  // namespace corvanta::platform
