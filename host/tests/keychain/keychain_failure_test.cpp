// A store that cannot answer is an error, never "no entry", and a failed
// write leaves the previous value readable.
#include "keychain/chunk_manifest.h"
#include "keychain/file_credential_store.h"
#include "keychain/keychain_commands.h"
#include "keychain/store_fixture.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace corvanta::testing {
namespace {

using keychain::FileCredentialStore;
using keychain::StoreChange;
using keychain::StoreRead;
using shell::Answer;
using shell::Json;

// Refuses the write with this index (0 for the first), passing everything
// else to the file store.
class RefusingNthWrite : public keychain::CredentialStore {
 public:
  // A `refused` of -1 refuses nothing, because the count starts at 0 and only grows. The tests
  // begin that way so that the setup write goes through.
  RefusingNthWrite(std::filesystem::path path, int refused)
      : inner_(std::move(path)), refused_(refused) {}
  StoreRead read(const std::string& user) override { return inner_.read(user); }
  StoreChange write(const std::string& user, const std::string& secret) override {
    // The count goes up for a refused write too, so one arming refuses a single write: with
    // `refused_` at 2, writes 0 and 1 pass, 2 fails and 3 would pass again. A refused value never
    // reaches the file store, and removals are not counted, so cleaning up after a refusal still
    // works.
    if (writes_++ == refused_) return StoreChange::failed("refused by the test");
    return inner_.write(user, secret);
  }
  StoreChange remove(const std::string& user) override { return inner_.remove(user); }
  // Restarting the count makes `nth` relative to the next write, so a test need not know how many
  // writes its setup took.
  void refuseFromNow(int nth) {
    writes_ = 0;
    refused_ = nth;
  }

 private:
  FileCredentialStore inner_;
  int writes_ = 0;
  int refused_;
};

struct Commands {
  // The table's commands share the store with the test, which can keep its own pointer and change
  // the store's behaviour between commands.
  explicit Commands(std::shared_ptr<keychain::CredentialStore> store) {
    keychain::addKeychainCommands(table, std::move(store));
  }
  Answer call(const std::string& command, const Json& args) {
    RecordingApp app;
    return callCommand(table, app, command, args.dump());
  }
  Answer get(const std::string& account) { return call("keychain_get", {{"account", account}}); }
  Answer set(const std::string& account, const std::string& secret) {
    return call("keychain_set", {{"account", account}, {"secret", secret}});
  }
  shell::CommandTable table;
};

TEST(KeychainFailures, ALockedStoreIsAnErrorForEveryCommandNeverNull) {
  TempDir dir;
  Commands commands(std::make_shared<FileCredentialStore>(dir.path() / "c.json",
                                                          FileCredentialStore::Mode::Locked));
  const Answer got = commands.get("corvanta:vault-bag-v1");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(),
            "keychain_get(corvanta:vault-bag-v1) failed: the credential store is locked");
  EXPECT_EQ(commands.set("a", "v").error(),
            "keychain_set(a) failed: the credential store is locked");
  EXPECT_EQ(commands.call("keychain_remove", {{"account", "a"}}).error(),
            "keychain_remove(a) failed: the credential store is locked");
  // The expected text names the removal of one account, not keychain_remove_all: the failure is
  // reported for the entry that could not be removed.
  EXPECT_EQ(commands.call("keychain_remove_all", Json::object()).error(),
            "keychain_remove(corvanta:vault-bag-v1) failed: the credential store is locked");
}

TEST(KeychainFailures, ADamagedStoreIsAnErrorNotAnEmptyStore) {
  TempDir dir;
  // Neither the string nor the object is closed, so the file exists but cannot be parsed.
  // Answering "no entry" here would make a damaged value look like one that was never stored.
  writeFile(dir.path() / "c.json", "{\"bag\": \"trunc");
  Commands commands(std::make_shared<FileCredentialStore>(dir.path() / "c.json"));
  EXPECT_FALSE(commands.get("bag").ok());
}

TEST(KeychainFailures, TheArgumentIsRequired) {
  TempDir dir;
  Commands commands(std::make_shared<FileCredentialStore>(dir.path() / "c.json"));
  EXPECT_EQ(commands.call("keychain_get", Json::object()).error(),
            shell::argumentError("keychain_get", "account",
                                 "command keychain_get missing required key account"));
}

struct RefusalCase {
  const char* label;
  int refusedWrite;  // index among the new value's writes: chunks in order, then the manifest
  // The manifest case includes the opening bracket, so that `(bag) failed` matches the bare
  // account name and not the longer name of a chunk.
  std::string failingUser;  // how the failing entry's name ends
};

class ChunkedWriteRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ChunkedWriteRefusal, LeavesTheOldValueAndNoNewChunks) {
  TempDir dir;
  const auto path = dir.path() / "c.json";
  auto store = std::make_shared<RefusingNthWrite>(path, -1);
  Commands commands(store);
  // Long enough to be split into three chunks. The old and new values use different letters, so a
  // mix of the two could not pass for the old one.
  const std::string old(2500, 'o');
  ASSERT_TRUE(commands.set("bag", old).ok());

  store->refuseFromNow(GetParam().refusedWrite);
  const Answer set = commands.set("bag", std::string(3000, 'n'));  // 3 chunks and a manifest
  ASSERT_FALSE(set.ok());
  // The error names the entry whose write failed: the chunk, or the main entry.
  const std::string suffix = GetParam().failingUser + ") failed: refused by the test";
  EXPECT_TRUE(set.error().rfind("keychain_set(bag", 0) == 0) << set.error();
  // Only the start and the end of the message are compared, which leaves the middle of a chunk's
  // name open. For the first chunk the end is `:0) failed: refused by the test`.
  EXPECT_EQ(set.error().substr(set.error().size() - suffix.size()), suffix) << set.error();

  EXPECT_EQ(commands.get("bag").value(), Json(old));
  // Only the old generation's three chunks and the main entry are left.
  const Json entries = Json::parse(readFile(path));
  // When the manifest is refused, three new chunks are already stored, so without cleanup there
  // would be 4 + 3 = 7 entries. With the last chunk refused there would be 4 + 2 = 6.
  EXPECT_EQ(entries.size(), 4u) << entries.dump();
}

INSTANTIATE_TEST_SUITE_P(Table, ChunkedWriteRefusal,
                         ::testing::Values(RefusalCase{"FirstChunk", 0, ":0"},
                                           RefusalCase{"LastChunk", 2, ":2"},
                                           RefusalCase{"Manifest", 3, "(bag"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(KeychainFailures, ARefusedPlainWriteKeepsTheOldChunks) {
  TempDir dir;
  const auto path = dir.path() / "c.json";
  auto store = std::make_shared<RefusingNthWrite>(path, -1);
  Commands commands(store);
  ASSERT_TRUE(commands.set("bag", std::string(2500, 'o')).ok());
  // A short value goes straight into the main entry, so index 0 refuses the write that would
  // replace the manifest. The old chunks may be removed only after that write succeeds, or the old
  // value could not be read back.
  store->refuseFromNow(0);
  EXPECT_EQ(commands.set("bag", "short").error(), "keychain_set(bag) failed: refused by the test");
  EXPECT_EQ(commands.get("bag").value(), Json(std::string(2500, 'o')));
}

TEST(KeychainFailures, TheFileStoreIsReadableByItsOwnerOnly) {
  TempDir dir;
  Commands commands(std::make_shared<FileCredentialStore>(dir.path() / "c.json"));
  ASSERT_TRUE(commands.set("bag", "v").ok());
  const auto perms = std::filesystem::status(dir.path() / "c.json").permissions();
  // The mask drops the owner's bits, so the test asks only that group and others have no access.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

// Inside with_secret_service.sh: the value is a plain item of the default
// collection, which any other Secret Service client reads back.
TEST(SecretServiceItems, AnotherClientReadsTheStoredValue) {
  // An empty optional is unequal to any text, so the test is also skipped when no session is set.
  if (secretServiceSession() != "available") GTEST_SKIP() << "needs with_secret_service.sh";
  KeychainFixture keychain(StoreKind::SecretService);
  const std::string account = keychain.name("bag");
  ASSERT_TRUE(keychain.set(account, "s\u00e9cret").ok());
  const std::string command =
      "secret-tool lookup user '" + account + "' server 'Corvanta Safe Storage' type plaintext";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  char buffer[64] = {};
  // fread does not terminate the buffer, so the string is built from the returned length. A
  // trailing newline in the output would fail the comparison.
  const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get());
  EXPECT_EQ(std::string(buffer, read), "s\u00e9cret");
  ASSERT_TRUE(keychain.remove(account).ok());
}

// Inside with_secret_service.sh --absent: a session bus with no Secret Service at all.
TEST(SecretServiceAbsent, EveryCommandFailsAndNothingReadsAsAbsent) {
  if (secretServiceSession() != "absent") GTEST_SKIP() << "needs with_secret_service.sh --absent";
  KeychainFixture keychain(StoreKind::SecretService);
  const Answer got = keychain.get("corvanta:vault-bag-v1");
  ASSERT_FALSE(got.ok()) << "answered " << got.value().dump();
  EXPECT_EQ(got.error().rfind("keychain_get(corvanta:vault-bag-v1) failed: ", 0), 0u)
      << got.error();
  EXPECT_FALSE(keychain.set("corvanta:vault-bag-v1", "v").ok());
  EXPECT_FALSE(keychain.remove("corvanta:vault-bag-v1").ok());
}

// Inside with_secret_service.sh --locked: the collection is locked after the
// write, and no prompt can unlock it.
TEST(SecretServiceLocked, AValueInALockedCollectionIsAnErrorNotAbsent) {
  if (secretServiceSession() != "locked") GTEST_SKIP() << "needs with_secret_service.sh --locked";
  KeychainFixture keychain(StoreKind::SecretService);
  const std::string account = keychain.name("bag");
  ASSERT_TRUE(keychain.set(account, "kept").ok());
  // With --print-reply, dbus-send waits for the answer, so the lock request has been handled
  // before the next read. A non-zero result stops the test, since reading an unlocked collection
  // would prove nothing.
  ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.freedesktop.secrets "
                        "/org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "
                        "array:objpath:/org/freedesktop/secrets/collection/login >/dev/null"),
            0);

  const Answer got = keychain.get(account);
  ASSERT_FALSE(got.ok()) << "answered " << got.value().dump();
  EXPECT_FALSE(keychain.set(account, "new").ok());
}

}  // namespace
}  // namespace corvanta::testing
