/*
 * Checks the pure text functions under chunked secrets, with no store involved. A table of texts
 * goes through the manifest parser, which must give the id and count or refuse the text; the
 * formatter and the chunk names are held to literal strings. The UTF-16 helpers are checked for
 * size and for where they cut.
 */
#include "keychain/chunk_manifest.h"
#include "keychain/utf16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvanta::keychain {
namespace {

const std::string kMarker(kChunkMarker);

struct ManifestCase {
  std::string text;
  std::optional<std::string> id;  // none: a plain value
  std::uint64_t count = 0;
};

class ManifestParsing : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestParsing, AcceptsOnlyTheExactForm) {
  const ManifestCase& c = GetParam();
  const std::optional<ChunkManifest> parsed = parse_chunk_manifest(c.text);
  ASSERT_EQ(parsed.has_value(), c.id.has_value()) << c.text;
  // Both sides are none here, as the assertion above has matched them; past this line both can be
  // dereferenced.
  if (!parsed) return;
  EXPECT_EQ(parsed->id, *c.id);
  EXPECT_EQ(parsed->count, c.count);
}

// A count may carry a plus sign but no minus, must be above zero, and must run to the end of the
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestParsing,
    ::testing::Values(
        ManifestCase{kMarker + ":17:3", "17", 3}, ManifestCase{kMarker + ":17:+3", "17", 3},
        ManifestCase{kMarker + ":a:b:1", std::nullopt},  // count "b:1"
        ManifestCase{kMarker + "::3", std::nullopt},     // empty id
        ManifestCase{kMarker + ":17:0", std::nullopt},
        ManifestCase{kMarker + ":17:+", std::nullopt},
        ManifestCase{kMarker + ":17:-", std::nullopt},
        ManifestCase{kMarker + ":17:-3", std::nullopt},
        ManifestCase{kMarker + ":17:3x", std::nullopt},
        ManifestCase{kMarker + ":17:", std::nullopt},
        ManifestCase{kMarker + ":17", std::nullopt},  // no second colon
        ManifestCase{kMarker + ":", std::nullopt}, ManifestCase{kMarker, std::nullopt},
        ManifestCase{kMarker + "x17:3", std::nullopt},
        ManifestCase{"__corvanta_chunked_secret_v2__:17:3", std::nullopt},
        // the largest unsigned 64-bit count parses (the cap is the
        // caller's); one more overflows
        ManifestCase{kMarker + ":1:18446744073709551615", "1", 18446744073709551615ull},
        ManifestCase{kMarker + ":1:18446744073709551616", std::nullopt}));

TEST(ChunkManifest, FormatsWhatItParses) {
  EXPECT_EQ(format_chunk_manifest("42", 7), kMarker + ":42:7");
  // Chunk indexes start at 0, and the manifest's id is part of each name.
  EXPECT_EQ(chunk_name("corvanta:vault-bag-v1", "42", 0), "corvanta:vault-bag-v1:chunk:42:0");
}

TEST(Utf16, MeasuresAndSplitsAtCodePointBoundaries) {
  const std::string bmp = "\xC3\xA9";                    // é, 2 bytes of UTF-16
  const std::string supplementary = "\xF0\x9F\x94\x91";  // U+1F511, 4 bytes
  // Three letters of 2 bytes, one é of 2 and a surrogate pair of 4: 6 + 2 + 4 = 12.
  EXPECT_EQ(utf16_size(std::string(3, 'a') + bmp + supplementary), 12u);
  // 3 bytes left in the first piece: the pair goes whole into the next one.
  const auto pieces = split_utf16("a" + supplementary + "b", 4);
  // At 4 bytes a piece, "a" takes 2, the pair fills the second piece alone, and "b" starts a
  // third.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], "a");
  EXPECT_EQ(pieces[1], supplementary);
  EXPECT_EQ(pieces[2], "b");
  // An empty text gives no pieces, not one empty piece.
  EXPECT_TRUE(split_utf16("", 4).empty());
}

}  // namespace
}  // namespace corvanta::keychain
