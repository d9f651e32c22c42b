#include "shell/shell.h"

#include "support/brotli_fixture.h"
#include "support/page_script.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace corvanta::shell {
namespace {

// Fetches a file of the application's own scheme as the page's module loader
// does (the engine has no fetch for it) and gives "<content type> <SHA-256 of
// the bytes>", or "failed".
constexpr const char* kPage = R"js(<title>assets</title><script>
window.fetchAsset = (path) => new Promise((done) => {
  const request = new XMLHttpRequest();
  request.open("GET", path);
  request.responseType = "arraybuffer";
  request.onload = async () => {
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", request.response));
    const hex = [...digest].map((b) => b.toString(16).padStart(2, "0")).join("");
    done(request.getResponseHeader("content-type") + " " + hex);
  };
  request.onerror = () => done("failed");
  request.send();
});
</script>)js";

// Bytes that do not compress, so their decode takes a while: `size` of them.
QByteArray noise(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator random(11);
  random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

QString sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

const QByteArray kLarge = noise(8 * 1024 * 1024);
const QByteArray kScript = "export const answer = 42;\n";

class AssetSchemeTest : public ::testing::Test {
 protected:
  WebViewWindow& open(const std::string& label) {
    WebViewWindow& window = shell_.openWindow({label, "index.html", label, 400, 300, 0, 0, false});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testing::evaluate(*window.page(), "typeof fetchAsset") == "function"; },
        15000))
        << label;
    return window;
  }

  static QString fetched(WebViewWindow& window, const char* path) {
    return testing::settledText(*window.page(),
                                QStringLiteral("fetchAsset('%1')").arg(QLatin1String(path)));
  }

  QTemporaryDir storage_;
  const AssetTable assets_{{
      {"/index.html", testing::brotliEncode(kPage)},
      {"/assets/large.bin", testing::brotliEncode(kLarge)},
      {"/assets/module.js", testing::brotliEncode(kScript)},
      {"/assets/corrupt.js", QByteArray("not brotli at all")},
  }};
  const CommandTable commands_;
  ManagedState state_;
  Shell shell_{
      {"corvanta-asset-test", storage_.path(), {}, {"main"}}, assets_, commands_, state_, nullptr};
};

struct AssetCase {
  const char* name;
  const char* path;
  const char* contentType;  // nullptr where the request fails
  const QByteArray* body;
};

class AssetRequestTest : public AssetSchemeTest, public ::testing::WithParamInterface<AssetCase> {};

TEST_P(AssetRequestTest, AnswersWithTheDecodedFile) {
  const AssetCase& c = GetParam();
  const QString expected =
      c.contentType ? QString::fromLatin1(c.contentType) + " " + sha256(*c.body) : "failed";
  EXPECT_EQ(fetched(open("main"), c.path), expected);
}

const QByteArray kPageBytes = kPage;

INSTANTIATE_TEST_SUITE_P(
    Files, AssetRequestTest,
    ::testing::Values(
        AssetCase{"AScript", "/assets/module.js", "text/javascript", &kScript},
        AssetCase{"ALargeFile", "/assets/large.bin", "application/octet-stream", &kLarge},
        AssetCase{"AMissingFileGetsTheMainPage", "/assets/missing.js", "text/html", &kPageBytes},
        AssetCase{"ACorruptFileFails", "/assets/corrupt.js", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetSchemeTest, ManyRequestsAtOnceEachGetTheirOwnFile) {
  WebViewWindow& main = open("main");
  const QString all = testing::settledText(
      *main.page(),
      "Promise.all(['/assets/large.bin', '/assets/module.js', '/assets/large.bin', "
      "'/assets/module.js'].map(fetchAsset)).then((v) => v.join('|'))",
      30000);
  const QString large = "application/octet-stream " + sha256(kLarge);
  const QString script = "text/javascript " + sha256(kScript);
  EXPECT_EQ(all, QStringList({large, script, large, script}).join('|'));
}

TEST_F(AssetSchemeTest, AWindowClosedWhileItsFileDecodesLeavesTheNextWindowServed) {
  QPointer<WebViewWindow> first = &open("main");
  testing::evaluate(*first->page(),
                    "fetchAsset('/assets/large.bin'), fetchAsset('/assets/large.bin'), ''");
  delete first.data();
  // Whatever was still decoding for it arrives after its request went.
  QTest::qWait(200);
  EXPECT_EQ(fetched(open("main"), "/assets/module.js"), "text/javascript " + sha256(kScript));
}

}  // namespace
}  // namespace corvanta::shell
