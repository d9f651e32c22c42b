/*
 * Compares the installed page cipher with SQLCipher's own OpenSSL provider, first call by call on
 * random input and then through whole database files. The PageCipher fixture installs the
 * provider, keeps a copy of its function table and opens a context for it, while stock_ serves as
 * the reference. The registered provider is shared by the whole process, so the file tests swap it
 * between connections and the fixture's destructor puts the installed one back.
 */
#include "sqlite/page_cipher.h"
#include "sqlite/sqlcipher_provider.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// Inputs differ from run to run. No fixed answers are needed, because the stock functions compute
// the expected bytes beside the tested ones.
Bytes randomBytes(size_t size) {
  Bytes bytes(size);
  RAND_bytes(bytes.data(), static_cast<int>(size));
  return bytes;
}

// Fills a local table without registering it. Members that the setup does not set stay null,
// because the struct is value-initialised.
sqlcipher_provider stockProvider() {
  sqlcipher_provider stock{};
  sqlcipher_openssl_setup(&stock);
  return stock;
}

// The provider that connections attached from now on copy, installed while
// no connection of the test is open.
void registerProvider(const sqlcipher_provider& provider) {
  // Registration keeps the pointer beyond this call, so it gets a copy in SQLCipher's own memory
  // and not the address of the caller's struct.
  auto* copy = static_cast<sqlcipher_provider*>(sqlcipher_malloc(sizeof(sqlcipher_provider)));
  *copy = provider;
  sqlcipher_register_provider(copy);
}

class PageCipher : public ::testing::Test {
 protected:
  PageCipher() {
    sqlite::installPageCipher();
    // Taken after the install, so it holds the new functions, and by value, so it stays usable
    // when a test registers another provider.
    installed_ = *sqlcipher_get_provider();
    installed_.ctx_init(&ctx_);
  }
  ~PageCipher() override {
    // The context is released by the same provider that made it. Registering the installed
    // provider again undoes a swap the test left behind, so the next test does not start with the
    // stock one.
    installed_.ctx_free(&ctx_);
    registerProvider(installed_);
  }

  sqlcipher_provider stock_ = stockProvider();
  sqlcipher_provider installed_{};
  void* ctx_ = nullptr;
};

// The two page functions must be new ones, while the provider still reports the name openssl.
TEST_F(PageCipher, IsInstalledInPlaceOfTheStockPageFunctions) {
  EXPECT_NE(installed_.hmac, stock_.hmac);
  EXPECT_NE(installed_.cipher, stock_.cipher);
  EXPECT_STREQ(installed_.get_provider_name(ctx_), "openssl");
}

// Keys come back after others, more of them than a connection keeps at once,
// so kept, replaced and evicted contexts all answer.
const std::array<int, 9> kKeyOrder = {0, 0, 1, 0, 2, 1, 0, 2, 2};

TEST_F(PageCipher, EachPageMacEqualsTheStockOne) {
  const std::array<Bytes, 3> keys = {randomBytes(32), randomBytes(32), randomBytes(32)};
  for (const int algorithm : {sqlite::kHmacSha1, sqlite::kHmacSha256, sqlite::kHmacSha512}) {
    for (size_t n = 0; n < kKeyOrder.size(); ++n) {
      Bytes key = keys[static_cast<size_t>(kKeyOrder[n])];
      // Lengths run from 4016 to 4024, so lengths that are no multiple of 16 are covered too.
      Bytes page = randomBytes(4016 + n);
      Bytes pageNumber = randomBytes(4);
      // Odd calls pass a second input. Even calls pass null with a length of 4, so the length must
      // be ignored when the pointer is null.
      const bool second = n % 2 == 1;
      // 64 bytes hold the longest MAC, that of SHA-512. SHA-1 fills 20 of them and SHA-256 32;
      // comparing whole buffers also shows that nothing was written past the shorter ones.
      Bytes expected(64), actual(64);
      ASSERT_EQ(stock_.hmac(nullptr, algorithm, key.data(), 32, page.data(),
                            static_cast<int>(page.size()), second ? pageNumber.data() : nullptr, 4,
                            expected.data()),
                SQLITE_OK);
      ASSERT_EQ(installed_.hmac(ctx_, algorithm, key.data(), 32, page.data(),
                                static_cast<int>(page.size()), second ? pageNumber.data() : nullptr,
                                4, actual.data()),
                SQLITE_OK);
      EXPECT_EQ(actual, expected) << "algorithm " << algorithm << ", call " << n;
    }
  }
}

TEST_F(PageCipher, EachPageCipherEqualsTheStockOneBothWays) {
  const std::array<Bytes, 3> keys = {randomBytes(32), randomBytes(32), randomBytes(32)};
  for (size_t n = 0; n < kKeyOrder.size(); ++n) {
    Bytes key = keys[static_cast<size_t>(kKeyOrder[n])];
    Bytes iv = randomBytes(16);
    // 4016 bytes are 251 blocks of 16, and the output buffers have the same size, so there is no
    // room for padding.
    Bytes page = randomBytes(4016);
    Bytes expected(page.size()), sealed(page.size()), opened(page.size());
    ASSERT_EQ(stock_.cipher(nullptr, sqlite::kEncrypt, key.data(), 32, iv.data(), page.data(),
                            static_cast<int>(page.size()), expected.data()),
              SQLITE_OK);
    ASSERT_EQ(installed_.cipher(ctx_, sqlite::kEncrypt, key.data(), 32, iv.data(), page.data(),
                                static_cast<int>(page.size()), sealed.data()),
              SQLITE_OK);
    EXPECT_EQ(sealed, expected) << "call " << n;
    // Decrypting follows encrypting with the same key on the same context, so a cipher state kept
    // for one direction must not answer for the other.
    ASSERT_EQ(installed_.cipher(ctx_, sqlite::kDecrypt, key.data(), 32, iv.data(), sealed.data(),
                                static_cast<int>(sealed.size()), opened.data()),
              SQLITE_OK);
    EXPECT_EQ(opened, page) << "call " << n;
  }
}

// A null first input has to give an error, not the MAC of an empty message.
TEST_F(PageCipher, RefusesAMacOfNoInputAsTheStockOneDoes) {
  Bytes key = randomBytes(32);
  Bytes out(64);
  EXPECT_EQ(installed_.hmac(ctx_, sqlite::kHmacSha512, key.data(), 32, nullptr, 0, nullptr, 0,
                            out.data()),
            SQLITE_ERROR);
}

class PageCipherFiles : public PageCipher {
 protected:
  // SQLCipher takes 64 hex digits in this x'...' form as the raw key and derives nothing from a
  // passphrase.
  static constexpr const char* kKey =
      "x'2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe'";

  // The key is set before the first statement, because SQLCipher needs it for the first page it
  // reads. The connection works with the provider registered at this moment, and the caller closes
  // it.
  sqlite3* open() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key_v2(db, "main", kKey, static_cast<int>(std::strlen(kKey)));
    return db;
  }

  // Rows large enough to fill many pages, so many pages are sealed and opened.
  void write() {
    sqlite3* db = open();
    // 300 rows of 500 characters are 150,000 bytes, which is more than 36 pages of 4096 bytes.
    ASSERT_EQ(run(db,
                  "CREATE TABLE t(v); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                  "FROM n WHERE i < 300) INSERT INTO t SELECT printf('%0500d', i) FROM n"),
              SQLITE_OK);
    sqlite3_close(db);
  }

  // The number of rows whose value is as written, or -1 when the file does not read.
  int readBack() {
    sqlite3* db = open();
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    // Rows went in with i from 1 to 300, so rowid equals i and the expected text can be computed
    // again. An unreadable first page fails in the prepare and a later one in the step; both leave
    // count at -1.
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE v = printf('%0500d', rowid)", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int(statement, 0);
    // Finalizing comes before the close, which would be refused with a statement still open. After
    // a failed prepare the statement is null, and finalizing that does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
  }

  static int run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  }

  TempDir dir_;
  // Built from dir_, so it has to be declared after it.
  std::string path_ = (dir_.path() / "sealed.db").string();
};

TEST_F(PageCipherFiles, AFileTheStockProviderWroteReadsAndViceVersa) {
  registerProvider(stock_);
  write();
  registerProvider(installed_);
  EXPECT_EQ(readBack(), 300);

  // write() creates the table afresh, which would fail on the file left by the first half.
  std::filesystem::remove(path_);
  write();
  registerProvider(stock_);
  EXPECT_EQ(readBack(), 300);
}

TEST_F(PageCipherFiles, AChangedByteInAPageFailsItsMac) {
  write();
  ASSERT_EQ(readBack(), 300);
  {
    // The offset is 3 * 4096 + 100 = 12388, which is 100 bytes into the fourth page. The second
    // seekp is needed because the read moved the position on by one, and because a stream must be
    // repositioned between reading and writing. Leaving the block closes the file, so the changed
    // byte is on disk before readBack opens it.
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 * 3 + 100);
    char byte = 0;
    file.read(&byte, 1);
    file.seekp(4096 * 3 + 100);
    byte = static_cast<char>(byte ^ 1);
    file.write(&byte, 1);
  }
  // The query has to fail outright: a count of 299 would mean that the altered page had been
  // accepted.
  EXPECT_EQ(readBack(), -1);
}

}  // namespace
}  // namespace corvanta::testing
