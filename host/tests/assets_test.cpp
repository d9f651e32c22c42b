#include "shell/assets.h"
#include "shell/brotli.h"

#include "support/brotli_fixture.h"

#include <gtest/gtest.h>

namespace corvanta::shell {
namespace {

using testing::brotliEncode;

AssetTable sampleTable() {
  std::map<std::string, QByteArray> entries;
  for (const char* key : {"/index.html", "/menubar.html", "/bootGuard.js", "/assets/app-1a2b.js",
                          "/assets/cover-9f.webp", "/fonts/Archivo-400.ttf", "/docs/index.html"})
    entries.emplace(key, brotliEncode(QByteArray("content of ") + key));
  return AssetTable(std::move(entries));
}

struct ResolveCase {
  const char* request;
  const char* servedKey;
  const char* mimeType;
};

class ResolveAsset : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveAsset, ServesTheDecodedEntry) {
  const ResolveCase& c = GetParam();
  std::optional<ServedAsset> asset = serveAsset(sampleTable(), c.request);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->key, c.servedKey);
  EXPECT_EQ(asset->body, QByteArray("content of ") + c.servedKey);
  EXPECT_EQ(asset->mimeType, c.mimeType);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveAsset,
    ::testing::Values(ResolveCase{"/", "/index.html", "text/html"},
                      ResolveCase{"", "/index.html", "text/html"},
                      ResolveCase{"/index.html", "/index.html", "text/html"},
                      ResolveCase{"/menubar", "/menubar.html", "text/html"},
                      ResolveCase{"/menubar/", "/menubar.html", "text/html"},
                      ResolveCase{"/docs", "/docs/index.html", "text/html"},
                      ResolveCase{"/assets/app-1a2b.js", "/assets/app-1a2b.js", "text/javascript"},
                      ResolveCase{"/assets/cover-9f.webp", "/assets/cover-9f.webp", "image/webp"},
                      ResolveCase{"/fonts/Archivo-400.ttf", "/fonts/Archivo-400.ttf", "font/ttf"},
                      // Routes of the application and missing files load the main page.
                      ResolveCase{"/settings/accounts", "/index.html", "text/html"},
                      ResolveCase{"/assets/missing-00.png", "/index.html", "text/html"},
                      // Only one trailing slash is removed.
                      ResolveCase{"/menubar//", "/index.html", "text/html"}));

TEST(ServeAsset, FailsOnlyWithoutAMainPageOrWithCorruptData) {
  EXPECT_FALSE(serveAsset(AssetTable({{"/menubar.html", brotliEncode("x")}}), "/nowhere"));
  EXPECT_TRUE(serveAsset(AssetTable({{"/menubar.html", brotliEncode("x")}}), "/menubar"));
  EXPECT_FALSE(serveAsset(AssetTable({{"/index.html", QByteArray("not brotli at all")}}), "/"));
}

TEST(Brotli, RoundTripsLargeAndEmptyInputAndRejectsCutStreams) {
  QByteArray large;
  for (int i = 0; i < 200000; ++i) large.append(static_cast<char>((i * 7919) % 251));
  EXPECT_EQ(brotliDecode(brotliEncode(large)), large);
  EXPECT_EQ(brotliDecode(brotliEncode(QByteArray())), QByteArray());

  QByteArray cut = brotliEncode(large);
  cut.chop(cut.size() / 2);
  EXPECT_FALSE(brotliDecode(cut));
  QByteArray trailing = brotliEncode("abc") + "junk";
  EXPECT_FALSE(brotliDecode(trailing));
}

}  // namespace
}  // namespace corvanta::shell
