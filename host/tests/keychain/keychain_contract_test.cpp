// The keychain commands' contract, run against every credential store: the
// file-backed one everywhere, and the real Secret Service inside the wrapper
// script that starts one (see with_secret_service.sh).
#include "keychain/chunk_manifest.h"
#include "keychain/keychain_commands.h"
#include "keychain/store_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

using keychain::StoreRead;
using shell::Answer;
using shell::Json;

const std::string kBmp = "\xC3\xA9";                    // 2 bytes of UTF-16
const std::string kSupplementary = "\xF0\x9F\x94\x91";  // 4 bytes of UTF-16

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class KeychainContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // A skip in SetUp returns at once and keeps the test body from running, so no test meets the
    // empty `keychain_`.
    if (GetParam() == StoreKind::SecretService && secretServiceSession() != "available")
      GTEST_SKIP() << "needs the Secret Service session of with_secret_service.sh";
    keychain_.emplace(GetParam());
  }

  // Valid only once SetUp has built the fixture; the optional is dereferenced unchecked.
  KeychainFixture& keychain() { return *keychain_; }

  // The raw main entry, as the store holds it.
  StoreRead raw(const std::string& user) { return keychain().store().read(user); }

  // For commands that have nothing to return: success is an answer of null.
  void expectOk(const Answer& answer) {
    EXPECT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value().is_null());
  }

 private:
  // Optional so that the fixture is built after the session check, not along with the test object.
  std::optional<KeychainFixture> keychain_;
};

struct SizeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::string secret;
  std::vector<std::string> chunks;  // empty: stored as a plain value
};

std::vector<SizeCase> sizeCases() {
  // 1000 letters are 2000 bytes of UTF-16, the most a plain value holds. 999 letters and a
  // surrogate pair make 1998 + 4 = 2002, so the pair moves whole into the second chunk and the
  // first stays 2 bytes short. 3000 letters fill three chunks exactly, with no empty fourth.
  const std::string thousand = repeat("a", 1000);
  return {
      {"Empty", "", {}},
      {"ExactlyTwoThousandBytesIsPlain", thousand, {}},
      {"OneMoreCharacterIsChunked", thousand + "b", {thousand, "b"}},
      {"SupplementaryNeverSplit",
       repeat("a", 999) + kSupplementary,
       {repeat("a", 999), kSupplementary}},
      {"TwoByteCharacters", repeat(kBmp, 1000) + kBmp, {repeat(kBmp, 1000), kBmp}},
      {"ThreeFullChunks",
       repeat("c", 3000),
       {repeat("c", 1000), repeat("c", 1000), repeat("c", 1000)}},
  };
}

// A suite of its own because its parameter is a pair of store and size; the session check is
// therefore repeated in the test body.
class KeychainSizes : public ::testing::TestWithParam<std::tuple<StoreKind, SizeCase>> {};

TEST_P(KeychainSizes, StoresAtTheBoundaryAsChunksOfAtMostTwoThousandBytes) {
  const auto& [kind, c] = GetParam();
  if (kind == StoreKind::SecretService && secretServiceSession() != "available")
    GTEST_SKIP() << "needs the Secret Service session of with_secret_service.sh";
  KeychainFixture keychain(kind);
  const std::string account = keychain.name("bag");

  const Answer set = keychain.set(account, c.secret);
  ASSERT_TRUE(set.ok()) << set.error();
  const Answer got = keychain.get(account);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.value(), Json(c.secret));

  // Reads past the commands to see what the store really holds; keychain_get would have joined the
  // chunks again.
  const StoreRead main = keychain.store().read(account);
  ASSERT_EQ(main.kind, StoreRead::Kind::Found);
  const auto manifest = keychain::parse_chunk_manifest(main.text);
  if (c.chunks.empty()) {
    // The empty secret passes here as well: its entry is found and holds an empty text, which
    // differs from an absent one.
    EXPECT_EQ(main.text, c.secret);
    return;
  }
  ASSERT_TRUE(manifest) << "main entry holds no manifest";
  // An assertion, not an expectation, so the loop below never asks for chunks the manifest does
  // not name.
  ASSERT_EQ(manifest->count, c.chunks.size());
  for (std::size_t i = 0; i < c.chunks.size(); ++i) {
    const StoreRead chunk = keychain.store().read(keychain::chunk_name(account, manifest->id, i));
    ASSERT_EQ(chunk.kind, StoreRead::Kind::Found) << "chunk " << i;
    EXPECT_EQ(chunk.text, c.chunks[i]) << "chunk " << i;
  }
  ASSERT_TRUE(keychain.remove(account).ok());
}

// Combine runs each store with each of the six sizes, which makes twelve tests.
INSTANTIATE_TEST_SUITE_P(Stores, KeychainSizes,
                         ::testing::Combine(::testing::Values(StoreKind::File,
                                                              StoreKind::SecretService),
                                            ::testing::ValuesIn(sizeCases())),
                         [](const auto& info) {
                           return storeKindName(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).label;
                         });

TEST_P(KeychainContract, ANameNeverWrittenIsNullToReadAndToRemove) {
  const Answer got = keychain().get(keychain().name("never"));
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_TRUE(got.value().is_null());
  expectOk(keychain().remove(keychain().name("never")));
}

// 2500 and 2800 letters both make three chunks, so the count alone could not show a replacement.
// The new value must come under a new id, and its chunk names then never collide with the old
// ones.
TEST_P(KeychainContract, ReplacingAChunkedValueDeletesTheOldGeneration) {
  const std::string account = keychain().name("bag");
  ASSERT_TRUE(keychain().set(account, repeat("x", 2500)).ok());
  const auto first = keychain::parse_chunk_manifest(raw(account).text);
  ASSERT_TRUE(first);

  // Chunked over chunked: a new generation, the old one gone.
  ASSERT_TRUE(keychain().set(account, repeat("y", 2800)).ok());
  // The old manifest is overwritten by now; `first`, parsed before the second write, is what still
  // gives the old chunks' names.
  const auto second = keychain::parse_chunk_manifest(raw(account).text);
  ASSERT_TRUE(second);
  EXPECT_NE(second->id, first->id);
  EXPECT_EQ(second->count, 3u);
  for (std::uint64_t i = 0; i < first->count; ++i)
    EXPECT_EQ(raw(keychain::chunk_name(account, first->id, i)).kind, StoreRead::Kind::Absent);
  EXPECT_EQ(keychain().get(account).value(), Json(repeat("y", 2800)));

  // Short over chunked: the plain value, then no chunks left.
  ASSERT_TRUE(keychain().set(account, "short").ok());
  EXPECT_EQ(raw(account).text, "short");
  for (std::uint64_t i = 0; i < second->count; ++i)
    EXPECT_EQ(raw(keychain::chunk_name(account, second->id, i)).kind, StoreRead::Kind::Absent);
  ASSERT_TRUE(keychain().remove(account).ok());
}

TEST_P(KeychainContract, RemoveDeletesTheMainEntryAndItsChunks) {
  const std::string account = keychain().name("bag");
  ASSERT_TRUE(keychain().set(account, repeat("z", 2100)).ok());
  // Parsed before the removal, since the id in the manifest is needed to look for the chunks
  // afterwards.
  const auto manifest = keychain::parse_chunk_manifest(raw(account).text);
  ASSERT_TRUE(manifest);

  expectOk(keychain().remove(account));
  EXPECT_EQ(raw(account).kind, StoreRead::Kind::Absent);
  for (std::uint64_t i = 0; i < manifest->count; ++i)
    EXPECT_EQ(raw(keychain::chunk_name(account, manifest->id, i)).kind, StoreRead::Kind::Absent);
  EXPECT_TRUE(keychain().get(account).value().is_null());
}

TEST_P(KeychainContract, RemoveAllRemovesTheSecretBagAndNothingElse) {
  const std::string other = keychain().name("older-layout:token");
  ASSERT_TRUE(keychain().set(other, "kept").ok());
  // Stored under the fixed name itself, not one made by name(), because removeAll takes no name
  // and must find this one. 2600 letters make it chunked, so its chunks have to go too.
  ASSERT_TRUE(keychain().set(keychain::kSecretBagName, repeat("b", 2600)).ok());
  const auto manifest = keychain::parse_chunk_manifest(raw(keychain::kSecretBagName).text);
  ASSERT_TRUE(manifest);

  expectOk(keychain().removeAll());
  EXPECT_EQ(raw(keychain::kSecretBagName).kind, StoreRead::Kind::Absent);
  EXPECT_EQ(raw(keychain::chunk_name(keychain::kSecretBagName, manifest->id, 0)).kind,
            StoreRead::Kind::Absent);
  EXPECT_EQ(keychain().get(other).value(), Json("kept"));
  expectOk(keychain().removeAll());  // nothing left to remove is no failure
  ASSERT_TRUE(keychain().remove(other).ok());
}

TEST_P(KeychainContract, APlainValueInManifestFormIsReadAsAManifest) {
  const std::string account = keychain().name("lookalike");
  // Short enough to be stored plain, and the write does not refuse it. The read then takes it for
  // a manifest with id 5 and two chunks, and fails on the first, chunk 0.
  const std::string text = std::string(keychain::kChunkMarker) + ":5:2";
  ASSERT_TRUE(keychain().set(account, text).ok());
  const Answer got = keychain().get(account);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "keychain_get(" + account + ":chunk:5:0) missing chunk");
  // Removal succeeds although neither chunk the text names exists.
  ASSERT_TRUE(keychain().remove(account).ok());
}

TEST_P(KeychainContract, AnAbsurdChunkCountIsRefusedBeforeAnyChunkIsRead) {
  const std::string account = keychain().name("absurd");
  const std::string absurd = std::string(keychain::kChunkMarker) + ":1:18446744073709551615";
  // Written straight to the store. The count is the largest 64-bit value, which the manifest
  // parser accepts, so it is the cap of 1024 that refuses it.
  ASSERT_EQ(keychain().store().write(account, absurd).kind, keychain::StoreChange::Kind::Done);

  const auto started = std::chrono::steady_clock::now();
  const Answer got = keychain().get(account);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "keychain_get(" + account +
                             ") failed: chunk manifest names 18446744073709551615 chunks, more "
                             "than the 1024 a value may have");
  // Over it, a write and a removal still work and try no chunk deletions.
  expectOk(keychain().set(account, "fresh"));
  EXPECT_EQ(keychain().get(account).value(), Json("fresh"));
  // Put back because the write above replaced it; the removal must meet the same count.
  ASSERT_TRUE(keychain().store().write(account, absurd).kind == keychain::StoreChange::Kind::Done);
  expectOk(keychain().remove(account));
  // The limit covers the read, the write and the removal together. A loop over that many chunks in
  // one of them would not end in any useful time, and the steady clock is not moved by changes to
  // the system time.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_P(KeychainContract, ASecretBeyondTheChunkCapIsRefusedAndTheOldValueStays) {
  const std::string account = keychain().name("huge");
  ASSERT_TRUE(keychain().set(account, "old").ok());
  // One letter past the cap: 1024 chunks of 2000 bytes hold 2048000, and 1024001 letters need
  // 2048002.
  const Answer set = keychain().set(account, repeat("h", 1024 * 1000 + 1));
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error(), "keychain_set(" + account +
                             ") failed: secret of 2048002 bytes of UTF-16 is larger than the "
                             "2048000 a value may hold");
  // The refusal must come before the old entry is touched.
  EXPECT_EQ(keychain().get(account).value(), Json("old"));
  ASSERT_TRUE(keychain().remove(account).ok());
}

TEST_P(KeychainContract, ANameTooLongForOneCredentialFailsToOpen) {
  // One character over the limit of 513. The name is passed as it is, not through name(), so its
  // length is exactly 514.
  const Answer got = keychain().get(repeat("n", 514));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(),
            "keychain entry init failed: user name of 514 characters is longer than 513");
  // Writing and removing must refuse the name as well, not only reading.
  EXPECT_FALSE(keychain().set(repeat("n", 514), "v").ok());
  EXPECT_FALSE(keychain().remove(repeat("n", 514)).ok());
}

// Both kinds are listed everywhere; without a session the Secret Service half reports itself as
// skipped.
INSTANTIATE_TEST_SUITE_P(Stores, KeychainContract,
                         ::testing::Values(StoreKind::File, StoreKind::SecretService),
                         [](const auto& info) { return storeKindName(info.param); });

}  // namespace
}  // namespace corvanta::testing
