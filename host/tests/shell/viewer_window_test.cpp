/*
 * Tests the separate windows that show objects made by the main page. The page creates a blob and
 * calls window.open; the shell answers with a viewer labelled "viewer-1", "viewer-2" and so on.
 * isAppBlobUrl is checked on its own with a table, and the window tests then check that a viewer
 * has no bridge to the host, stays on its address and opens nothing more, and that the main page
 * cannot open other kinds of address.
 */
#include "shell/shell.h"
#include "shell/viewer_url.h"

#include "support/brotli_fixture.h"
#include "support/page_script.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>

namespace corvanta::shell {
namespace {

using testing::evaluate;

struct UrlCase {
  const char* url;
  bool viewable;
};

class AppBlobUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AppBlobUrlTest, OnlyTheApplicationsOwnObjectUrlsAreViewable) {
  EXPECT_EQ(isAppBlobUrl(QUrl(QString::fromUtf8(GetParam().url))), GetParam().viewable)
      << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, AppBlobUrlTest,
    ::testing::Values(UrlCase{"blob:app://localhost/6f1c0c1e-2b4d-4c53-9d55-0d6e3f1a7b21", true},
                      UrlCase{"blob:app://localhost/6f1c0c1e#page=2", true},
                      UrlCase{"blob:https://evil.test/6f1c0c1e", false},
                      UrlCase{"blob:app://evil.test/6f1c0c1e", false},
                      UrlCase{"blob:app://localhost:8080/6f1c0c1e", false},
                      UrlCase{"blob:app://user@localhost/6f1c0c1e", false},
                      UrlCase{"blob:app://localhost.evil.test/6f1c0c1e", false},
                      UrlCase{"blob:app://localhost/", false}, UrlCase{"blob:null/6f1c0c1e", false},
                      UrlCase{"blob:file:///etc/passwd", false},
                      UrlCase{"blob:blob:app://localhost/6f1c0c1e", false},
                      UrlCase{"app://localhost/index.html", false},
                      UrlCase{"https://localhost/6f1c0c1e", false},
                      UrlCase{"data:text/html,<script>1</script>", false},
                      UrlCase{"about:blank", false}, UrlCase{"", false}));

// The page of the application's main window, with a helper that opens an
// object it made the way the attachment actions do.
constexpr const char* kMainPage = R"(<title>main</title><script>
window.openObject = (type, body) =>
  window.open(URL.createObjectURL(new Blob([body], { type })), "_blank", "noopener,noreferrer");
</script>)";

// Starts a shell with "main" as its only bridged window. shell_ is built from the members declared
// above it, so it must stay below them: they are then constructed before it and destroyed after
// it.
class ViewerWindowTest : public ::testing::Test {
 protected:
  ViewerWindowTest()
      : assets_({{"/index.html", testing::brotliEncode(kMainPage)}}),
        shell_({"corvanta-viewer-test", storage_.path(), {}, {"main"}}, assets_, commands_, state_,
               nullptr) {}

  void SetUp() override {
    main_ = &shell_.openWindow({"main", "index.html", "Corvanta", 400, 300, 0, 0, false});
    // openObject exists only after the page script has run; calling it earlier would open nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(*main_->page(), "typeof openObject") == "function"; }, 15000));
  }

  // Returns null if no viewer with that label appears within 15 seconds. The result of the wait is
  // dropped because the lookup after it gives the same answer, and the caller checks for null.
  ViewerWindow* waitForViewer(const std::string& label) {
    static_cast<void>(QTest::qWaitFor([&] { return shell_.viewer(label) != nullptr; }, 15000));
    return shell_.viewer(label);
  }

  QTemporaryDir storage_;
  const AssetTable assets_;
  const CommandTable commands_;
  ManagedState state_;
  Shell shell_;
  WebViewWindow* main_ = nullptr;
};

TEST_F(ViewerWindowTest, TheApplicationsObjectOpensInAViewerWithoutABridge) {
  // The trailing empty string makes the script yield plain text instead of the result of
  // window.open.
  evaluate(*main_->page(), R"(openObject("text/plain", "quarterly figures"), "")");
  ViewerWindow* viewer = waitForViewer("viewer-1");
  ASSERT_NE(viewer, nullptr);
  // The viewer exists before its content has loaded, so its text needs a wait of its own.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return evaluate(*viewer->page(), "document.body.innerText") == "quarterly figures"; },
      15000));
  EXPECT_TRUE(isAppBlobUrl(viewer->url())) << viewer->url().toString().toStdString();
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->page()->webChannel(), nullptr);
  // Looks from inside the page: neither the Qt transport object nor the application's host object
  // may be defined there.
  EXPECT_EQ(evaluate(*viewer->page(), "typeof qt + '/' + typeof corvantaHost"),
            "undefined/undefined");
  EXPECT_EQ(shell_.window("viewer-1"), nullptr);  // not one of the bridged windows

  // A second object gets a window of its own; closing one frees it.
  evaluate(*main_->page(), R"(openObject("text/plain", "second"), "")");
  ASSERT_NE(waitForViewer("viewer-2"), nullptr);
  viewer->close();
  // The viewer is removed only once the event loop has run. From here on `viewer` may dangle, so
  // the checks go by label.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell_.viewer("viewer-1") == nullptr; }, 5000));
  EXPECT_EQ(shell_.viewerLabels(), std::vector<std::string>{"viewer-2"});
}

TEST_F(ViewerWindowTest, EveryOtherAddressTheMainPageOpensOpensNothing) {
  for (const char* url :
       {"https://example.test/", "http://127.0.0.1:9/", "about:blank", "data:text/html,<b>x</b>",
        "app://localhost/index.html", "file:///etc/passwd", "javascript:alert(1)"}) {
    evaluate(*main_->page(), QStringLiteral("window.open(%1, '_blank', 'noopener'), ''")
                                 .arg(QString::fromStdString("'" + std::string(url) + "'")));
  }
  // There is no event to wait for when nothing should happen, so the test allows a fixed second in
  // which a wrongly opened viewer would show up.
  QTest::qWait(1000);
  EXPECT_TRUE(shell_.viewerLabels().empty());
}

TEST_F(ViewerWindowTest, AViewerGoesNowhereElseAndOpensNothingFurther) {
  evaluate(*main_->page(), R"(openObject("text/plain", "stay"), "")");
  ViewerWindow* viewer = waitForViewer("viewer-1");
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return evaluate(*viewer->page(), "document.body.innerText") == "stay"; }, 15000));
  // Taken once the text is visible, so it is the final address and not one from the middle of
  // loading.
  const QUrl shown = viewer->url();

  // Two attempts to navigate away and one to open a blob of its own, which the main page would be
  // allowed to do.
  for (const char* escape :
       {"location.href = 'app://localhost/index.html'", "location.href = 'https://example.test/'",
        "window.open(URL.createObjectURL(new Blob(['x'], {type: 'text/plain'})))"}) {
    evaluate(*viewer->page(), QString::fromUtf8(escape) + "; ''");
  }
  QTest::qWait(1000);
  EXPECT_EQ(viewer->url(), shown);
  // Only the original viewer remains, so the blob opened from inside it got no window.
  EXPECT_EQ(shell_.viewerLabels(), std::vector<std::string>{"viewer-1"});
}

}  // namespace
}  // namespace corvanta::shell
