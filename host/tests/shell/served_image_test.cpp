/*
 * Checks which page may load an image that the host offers at a one-time address. A test offers
 * bytes to a window label through served_, gets a URL back and has a page load it with one of the
 * script helpers, then compares the result with the expected size, hash or "refused". The shell
 * reaches the same ServedImages object through state_, so served_->size() shows the addresses
 * still open.
 */
#include "shell/shell.h"

#include "support/brotli_fixture.h"
#include "support/page_script.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace corvanta::shell {
namespace {

// Loads an address the way the page's image viewer does, or as bytes, and
// leaves what came back in window.loaded: "WxH", the SHA-256 of the bytes, or
// "refused". loadInFrame does the same from a sandboxed frame, as a message body.
constexpr const char* kPage = R"js(<title>served</title><script>
window.loadImage = (url) => new Promise((done) => {
  const image = new Image();
  image.onload = () => done(image.naturalWidth + "x" + image.naturalHeight);
  image.onerror = () => done("refused");
  image.src = url;
});
window.loadBytes = (url) => new Promise((done) => {
  const request = new XMLHttpRequest();
  request.open("GET", url);
  request.responseType = "arraybuffer";
  request.onload = async () => {
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", request.response));
    done([...digest].map((b) => b.toString(16).padStart(2, "0")).join(""));
  };
  request.onerror = () => done("refused");
  request.send();
});
window.loadInFrame = (url) => new Promise((done) => {
  addEventListener("message", (event) => done(event.data), { once: true });
  const frame = document.createElement("iframe");
  frame.sandbox = "allow-scripts";
  frame.srcdoc = `<img src="${url}" onload="parent.postMessage('loaded', '*')"
    onerror="parent.postMessage('refused', '*')">`;
  document.body.append(frame);
});
</script>)js";

// A PNG of noise, which does not compress: about `side` × `side` × 3 bytes.
QByteArray noisePng(int side) {
  QImage image(side, side, QImage::Format_RGB888);
  // A fixed seed gives the same pixels, and so the same bytes, on every run.
  QRandomGenerator random(7);
  // A QImage scan line is padded to a multiple of 4 bytes, so whole 32-bit words fill it exactly:
  // for a side of 1870, 5610 bytes of pixels become 5612, or 1403 words.
  for (int y = 0; y < side; ++y)
    random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.bytesPerLine() / 4);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", 0);
  return png;
}

// Opens three windows on one shell and offers images to them. The order of the members matters:
// served_ must exist before state_ takes it in, and shell_ is built from storage_, assets_,
// commands_ and state_, so they have to come before it and outlive it.
class ServedImageTest : public ::testing::Test {
 protected:
  ServedImageTest() : assets_({{"/index.html", testing::brotliEncode(kPage)}}) {}

  void SetUp() override {
    for (const char* label : {"main", "calendar", "popup"}) {
      WebViewWindow& window =
          shell_.openWindow({label, "index.html", label, 400, 300, 0, 0, false});
      // Loading is asynchronous, so a test that ran a helper too early would fail on a missing
      // function and not on the rule it checks.
      ASSERT_TRUE(QTest::qWaitFor([&] { return ready(window); }, 15000)) << label;
    }
  }

  // loadInFrame is the last helper the page script defines, so once it exists the other two do as
  // well.
  static bool ready(WebViewWindow& window) {
    return testing::evaluate(*window.page(), "typeof loadInFrame") == "function";
  }

  // Runs `loader` (loadImage, loadBytes, loadInFrame) on `url` in `label`'s page.
  QString load(const std::string& label, const char* loader, const QUrl& url) {
    return testing::settledText(
        *shell_.window(label)->page(),
        QStringLiteral("%1('%2')").arg(QLatin1String(loader), url.toString()));
  }

  // Empty bytes stand for the small default image, so this helper cannot offer an empty one.
  QUrl offer(const std::string& label, const QByteArray& bytes = QByteArray()) {
    return served_->offer(label, {bytes.isEmpty() ? smallPng_ : bytes, "image/png"});
  }

  static QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }

  QTemporaryDir storage_;
  const AssetTable assets_;
  const CommandTable commands_;
  std::shared_ptr<ServedImages> served_ = std::make_shared<ServedImages>();
  // Held before the shell starts, as the application's start-up holds it.
  ManagedState state_ = [this] {
    ManagedState state;
    state.manage(served_);
    return state;
  }();
  // "popup" is not a bridged window, as the sign-in windows are not.
  Shell shell_{{"corvanta-served-test", storage_.path(), {}, {"main", "calendar"}},
               assets_,
               commands_,
               state_,
               nullptr};
  const QByteArray smallPng_ = noisePng(4);
};

TEST_F(ServedImageTest, TheImageElementShowsALargeStoredImage) {
  const QByteArray large = noisePng(1870);  // about 10 MB
  // Guards the test's own premise: a smaller file would not show that large images get through.
  ASSERT_GT(large.size(), 10'000'000);
  EXPECT_EQ(load("main", "loadImage", offer("main", large)), "1870x1870");
  // A second offer is needed because the load above used up the first address. Once both are
  // spent, the store is empty.
  EXPECT_EQ(load("main", "loadBytes", offer("main", large)), sha256(large));
  EXPECT_EQ(served_->size(), 0u);
}

struct RefusalCase {
  const char* name;
  const char* madeFor;  // the window the address is offered to; "" for none
  const char* loadedBy;
  const char* loader;
  // Loads the address once, successfully, before the attempt that must be refused.
  bool usedBefore;
};

class ServedImageRefusalTest : public ServedImageTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ServedImageRefusalTest, IsRefused) {
  const RefusalCase& c = GetParam();
  // Without a window to offer to, the test uses an address that was never handed out.
  const QUrl url = *c.madeFor ? offer(c.madeFor)
                              : QUrl("app://localhost/.served/0123456789abcdef0123456789abcdef");
  // The first load has to succeed; otherwise the refusal below could have another cause than the
  // second use.
  if (c.usedBefore) ASSERT_EQ(load(c.loadedBy, "loadBytes", url), sha256(smallPng_));
  EXPECT_EQ(load(c.loadedBy, c.loader, url), "refused");
}

// The rows differ in who owns the address, who loads it and how. In the sandboxed frame case the
// window is the right one, so only the frame can be the reason for the refusal. The name of a row
// becomes the suffix of its test.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServedImageRefusalTest,
    ::testing::Values(
        RefusalCase{"UsedTwice", "main", "main", "loadBytes", true},
        RefusalCase{"UnknownAddress", "", "main", "loadBytes", false},
        RefusalCase{"AnotherWindowsAddress", "calendar", "main", "loadBytes", false},
        RefusalCase{"AnotherWindowsImage", "calendar", "main", "loadImage", false},
        RefusalCase{"FromAMessageBodysSandboxedFrame", "main", "main", "loadInFrame", false},
        RefusalCase{"FromAWindowWithoutABridge", "popup", "popup", "loadBytes", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServedImageTest, AnotherWindowsAttemptLeavesTheAddressToItsOwnWindow) {
  const QUrl url = offer("calendar");
  // This refused attempt must not use up the address, or a foreign window could spoil it for its
  // owner.
  ASSERT_EQ(load("main", "loadBytes", url), "refused");
  EXPECT_EQ(load("calendar", "loadBytes", url), sha256(smallPng_));
}

TEST_F(ServedImageTest, APageThatReloadsLosesItsAddresses) {
  const QUrl mine = offer("main");
  const QUrl theirs = offer("calendar");
  WebViewWindow& main = *shell_.window("main");
  testing::evaluate(*main.page(), "location.reload(), ''");
  // A count of 1 means the address of "main" is gone while that of "calendar" remains. Waiting for
  // ready() as well makes sure the reloaded page has its helpers back before the next load.
  ASSERT_TRUE(QTest::qWaitFor([&] { return served_->size() == 1 && ready(main); }, 15000));
  EXPECT_EQ(load("main", "loadBytes", mine), "refused");
  EXPECT_EQ(load("calendar", "loadBytes", theirs), sha256(smallPng_));
}

}  // namespace
}  // namespace corvanta::shell
