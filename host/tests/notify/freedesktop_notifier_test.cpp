/*
 * Sends notifications through FreedesktopNotifier to a fake service on a private bus, then
 * compares what the service received. The bus is shared by the whole suite, while each test that
 * needs a service registers its own for as long as the test runs. The capabilities given to the
 * fake decide whether the notifier must escape the body. The last test registers no service, to
 * get the error path.
 */
#include "notify/freedesktop_notifier.h"
#include "notify/fake_notification_server.h"
#include "notify/notify_commands.h"
#include "notify/private_session_bus.h"
#include "support/core_application.h"
#include "support/temp_dir.h"

#include <QDBusConnection>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace corvanta::notify {
namespace {

using testing::FakeNotificationServer;
using testing::PrivateSessionBus;

class NotifierTest : public ::testing::Test {
 protected:
  // The Qt application has to exist before the bus and its connections are used.
  static void SetUpTestSuite() {
    testing::ensureCoreApplication();
    bus = std::make_unique<PrivateSessionBus>();
  }
  static void TearDownTestSuite() { bus.reset(); }

  // Each test passes a different name, because connectToBus hands back the existing connection
  // when a name is already in use.
  FreedesktopNotifier notifier(const QString& name) {
    return FreedesktopNotifier(QDBusConnection::connectToBus(bus->address(), name),
                               QStringLiteral("Corvanta"), QStringLiteral("com.corvanta"));
  }

  static std::unique_ptr<PrivateSessionBus> bus;
};

std::unique_ptr<PrivateSessionBus> NotifierTest::bus;

TEST_F(NotifierTest, ShowsTheHeadingAndTextUnderTheApplicationsName) {
  FakeNotificationServer server(bus->address(), {QStringLiteral("body")});
  auto client = notifier(QStringLiteral("plain"));
  // `show` answers with an optional error, so false means that the notification was accepted.
  EXPECT_FALSE(client.show({"Ann <ann@example.com>", "Lunch & <b>cake</b>?", std::nullopt}));
  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].appName, "Corvanta");
  EXPECT_EQ(received[0].summary, "Ann <ann@example.com>");
  // Without markup support the service shows the text as it is.
  EXPECT_EQ(received[0].body, "Lunch & <b>cake</b>?");
  EXPECT_TRUE(received[0].actions.isEmpty());
  EXPECT_EQ(received[0].hints.value(QStringLiteral("desktop-entry")).toString(), "com.corvanta");
  EXPECT_FALSE(received[0].hints.contains(QStringLiteral("image-path")));
}

TEST_F(NotifierTest, SenderMarkupCannotAddLinksOrImages) {
  // `body-markup` is what calls for escaping here, in contrast to the previous test, where the
  // same kind of text had to arrive unchanged. Links and images are offered as well, so that
  // unescaped tags could take effect.
  FakeNotificationServer server(bus->address(),
                                {QStringLiteral("body"), QStringLiteral("body-markup"),
                                 QStringLiteral("body-hyperlinks"), QStringLiteral("body-images")});
  auto client = notifier(QStringLiteral("markup"));
  EXPECT_FALSE(
      client.show({"Offer", R"(<a href="https://evil.example">win</a> <img src="/x.png"/> & more)",
                   std::nullopt}));
  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body,
            "&lt;a href=&quot;https://evil.example&quot;&gt;win&lt;/a&gt; &lt;img "
            "src=&quot;/x.png&quot;/&gt; &amp; more");
}

TEST_F(NotifierTest, ShowsTheAvatarOnlyWhenTheFileIsThere) {
  FakeNotificationServer server(bus->address(), {QStringLiteral("body")});
  auto client = notifier(QStringLiteral("avatar"));
  testing::TempDir dir;
  // The space in the name checks that the path survives being turned into a URL and back.
  const std::filesystem::path picture = dir.path() / "ab 12.png";
  testing::writeFile(picture, "png");
  EXPECT_FALSE(client.show({"Ann", "Hi", picture.string()}));
  // A missing picture drops the hint but not the notification, so two records are expected below.
  EXPECT_FALSE(client.show({"Ann", "Hi", (dir.path() / "missing.png").string()}));
  const auto received = server.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(QUrl(received[0].hints.value(QStringLiteral("image-path")).toString()).toLocalFile(),
            QString::fromStdString(picture.string()));
  EXPECT_FALSE(received[1].hints.contains(QStringLiteral("image-path")));
}

TEST_F(NotifierTest, ReportsAMissingServiceAndTheCalendarBodyPrintsIt) {
  // Nothing owns the notification name on the private bus in this test, so the call fails with the
  // bus's own error instead of reaching a service.
  auto client = notifier(QStringLiteral("nobody"));
  const auto error = client.show({"T", "B", std::nullopt});
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("org.freedesktop.DBus.Error.ServiceUnknown"), std::string::npos) << *error;

  ::testing::internal::CaptureStderr();
  showCalendarNotification(client, {"Stand-up", "now", "key", nullptr, true});
  // The calendar function prints the failure instead of returning it, so stderr is the place to
  // see it. Only the fixed prefix is compared, as the rest comes from the bus.
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("[notify] calendar notify failed: ", 0),
            0u);
}

}  // namespace
}  // namespace corvanta::notify
