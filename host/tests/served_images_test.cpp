#include "shell/served_images.h"

#include <gtest/gtest.h>

namespace corvanta::shell {
namespace {

using namespace std::chrono_literals;

class ServedImagesTest : public ::testing::Test {
 protected:
  ServedImages::Clock::time_point now_{};
  ServedImages served_{[this] { return now_; }};
  ServedImages::Image image_{"\x89PNG\r\n\x1a\n", "image/png"};
};

TEST_F(ServedImagesTest, AnAddressLastsBriefly) {
  const QUrl url = served_.offer("main", image_);
  now_ += ServedImages::kLifetime;
  EXPECT_FALSE(served_.admit("main", url));
  EXPECT_EQ(served_.size(), 0u);
}

TEST_F(ServedImagesTest, AnAdmittedAddressIsTakenOnceAndAnotherWindowsNever) {
  const QUrl url = served_.offer("main", image_);
  EXPECT_FALSE(served_.take(url).has_value());  // not admitted yet
  EXPECT_FALSE(served_.admit("calendar", url));
  EXPECT_TRUE(served_.admit("main", url));
  EXPECT_FALSE(served_.admit("main", url));  // a second request is not admitted
  ASSERT_TRUE(served_.take(url).has_value());
  EXPECT_FALSE(served_.take(url).has_value());
}

TEST_F(ServedImagesTest, AWindowsPageGoingTakesOnlyItsAddresses) {
  const QUrl mine = served_.offer("main", image_);
  const QUrl theirs = served_.offer("calendar", image_);
  served_.releaseWindow("main");
  EXPECT_FALSE(served_.admit("main", mine));
  EXPECT_TRUE(served_.admit("calendar", theirs));
}

TEST_F(ServedImagesTest, OnlyTheExactAddressIsAdmitted) {
  const QString url = served_.offer("main", image_).toString();
  ASSERT_TRUE(url.startsWith("app://localhost/.served/")) << url.toStdString();
  for (const QString& other : {url + "0", url.chopped(1), url + "?x=1", url + "#x", url.toUpper(),
                               QString(url).replace("app://localhost", "app://localhost:1"),
                               QString(url).replace("app://localhost", "app://evil.test"),
                               QString(url).replace("app://", "https://"),
                               QString(url).replace(".served/", ".served//")}) {
    EXPECT_FALSE(served_.admit("main", QUrl(other))) << other.toStdString();
  }
  EXPECT_TRUE(served_.admit("main", QUrl(url)));
}

}  // namespace
}  // namespace corvanta::shell
