/*
 * Runs a WalCheckpointer beside a writing connection on a real file in WAL mode, and judges it by
 * file sizes and row counts. The checkpointer gets a second connection to the same file and
 * watches the writer for commits. The sizes of the main file and of its "-wal" neighbour show
 * where the pages are at a given moment.
 */
#include "sqlite/wal_checkpointer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace corvanta::testing {
namespace {

using sqlite::DatabaseHandle;
using sqlite::WalCheckpointer;

constexpr int kPageBytes = 4096;

DatabaseHandle openFile(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // NOMUTEX leaves the connection without a lock of its own, so two threads must not use it at
  // once. That is why the checkpointer is given a separate one.
  sqlite3_open_v2(path.c_str(), &raw,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  return DatabaseHandle(raw);
}

void run(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // A failed ASSERT leaves this helper but not the test that called it; the test is marked as
  // failed and goes on.
  ASSERT_EQ(rc, SQLITE_OK) << (message ? message : sqlite3_errmsg(db));
}

// Rows of a page each, so `pages` rows fill about that many log pages.
std::string insertPages(int pages) {
  // A blob has 4096 - 200 = 3896 bytes, so two rows cannot share a page.
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(pages) + ") INSERT INTO t(v) SELECT randomblob(" +
         std::to_string(kPageBytes - 200) + ") FROM n";
}

class WalCheckpointerTest : public ::testing::Test {
 protected:
  WalCheckpointerTest() : path_(dir_.path() / "store.db"), writer_(openFile(path_)) {
    run(writer_.get(), "PRAGMA journal_mode = WAL; CREATE TABLE t(id INTEGER PRIMARY KEY, v BLOB)");
  }

  // A file that does not exist counts as 0, which is also what remains of the log once SQLite has
  // deleted it.
  std::uintmax_t sizeOf(const std::string& suffix) const {
    std::error_code missing;
    const auto size = std::filesystem::file_size(path_.string() + suffix, missing);
    return missing ? 0 : size;
  }

  // The order matters: path_ and writer_ are built from the members before them, and the writer
  // closes before the directory goes.
  TempDir dir_;
  std::filesystem::path path_;
  DatabaseHandle writer_;
};

TEST_F(WalCheckpointerTest, CopiesTheLogIntoTheFileOnItsOwnThread) {
  WalCheckpointer checkpointer(openFile(path_));
  checkpointer.watch(writer_.get());
  run(writer_.get(), "BEGIN; " + insertPages(1500) + "; COMMIT");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for the first finished checkpoint, for at most 20 seconds; the assertion after the loop
  // tells the two endings apart.
  while (checkpointer.completed() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(checkpointer.completed(), 1);
  // Under the inline threshold the commit copied nothing: the pages reached
  // the file through the thread.
  EXPECT_GE(sizeOf(""), 1500u * kPageBytes);
}

TEST_F(WalCheckpointerTest, KeepsALogThatIsWrittenToAllTheTimeBounded) {
  WalCheckpointer checkpointer(openFile(path_));
  checkpointer.watch(writer_.get());
  constexpr int kPagesPerCommit = 150;
  std::uintmax_t largest = 0;
  for (int commit = 0; commit < 100; ++commit) {
    // Without a surrounding BEGIN each insert is a commit of its own. If the log were never
    // started over, 100 commits of 150 pages would bring it to about 62 MB.
    run(writer_.get(), insertPages(kPagesPerCommit));
    largest = std::max(largest, sizeOf("-wal"));
  }
  // A log frame is a page and its 24-byte header; a commit writes a few
  // pages of the table's tree beside its rows.
  const std::uintmax_t bound =
      static_cast<std::uintmax_t>(WalCheckpointer::kInlineFrames + 2 * kPagesPerCommit) *
      (kPageBytes + 24);
  EXPECT_LE(largest, bound);
  // Guards the bound above, which a missing log file, measured as 0, would meet as well.
  EXPECT_GT(largest, 0u);
}

TEST_F(WalCheckpointerTest, StopsWithACheckpointUnderWayAndLosesNothing) {
  {
    // The inner scope destroys the checkpointer right after a large commit, when its thread may
    // still be copying.
    WalCheckpointer checkpointer(openFile(path_));
    checkpointer.watch(writer_.get());
    run(writer_.get(), insertPages(3000));
  }
  // The writer's commits no longer reach the stopped checkpointer.
  run(writer_.get(), insertPages(1200));
  // The last connection to close copies what is left in the log and deletes it, hence the size of
  // 0.
  writer_.reset();
  EXPECT_EQ(sizeOf("-wal"), 0u);

  DatabaseHandle reader = openFile(path_);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(reader.get(), "SELECT count(*) FROM t", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // 3000 rows from before the stop and 1200 from after it.
  EXPECT_EQ(sqlite3_column_int(statement, 0), 4200);
  sqlite3_finalize(statement);
}

}  // namespace
}  // namespace corvanta::testing
