/*
 * Drives the database commands as several named windows that share one file, and checks when the
 * shared connection closes, whose transaction is open on it and what releasing a window undoes. A
 * DbWindows test starts with one open by main and an empty table t, so the opens and closes in its
 * body add to that first one. Commands go through the fixture with a window name, while
 * releaseWindow and isOpen are asked of state_ directly. The DbSidecars test at the end ties the
 * deletion of a database's files to the same open state.
 */
#include "sqlite/db_fixture.h"

#include <thread>
#include <vector>

namespace corvanta::testing {
namespace {

using shell::Json;

class DbWindows : public DbFixture {
 protected:
  // Leaves main holding exactly one open, which the closes in the tests are counted against.
  void SetUp() override {
    ok("db_open", openArgs(path_), "main");
    ok("db_exec", stmt(path_, "CREATE TABLE t(v)"), "main");
  }
  // Reads through the shared connection, so rows of a transaction still open on it are counted as
  // well.
  Json count(const std::string& window = "main") {
    return ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t"), window)[0]["n"];
  }
  const std::string path_ = pathOf("corvanta.db");
};

TEST_F(DbWindows, OneWindowClosingDoesNotCloseTheOthersConnection) {
  ok("db_open", openArgs(path_), "calendar");
  // This close takes back calendar's own open; the one main made in SetUp remains, so the count
  // below must still run.
  ok("db_close", {{"path", path_}}, "calendar");
  EXPECT_EQ(count("main"), 0);
  ok("db_close", {{"path", path_}}, "main");
  EXPECT_FALSE(state_->isOpen(path_));
}

TEST_F(DbWindows, AWindowThatNeverOpenedThePathCannotCloseIt) {
  // A close counted by path alone would use up main's single open on the first of these calls.
  // Both calls still have to succeed, although they change nothing.
  ok("db_close", {{"path", path_}}, "calendar");
  ok("db_close", {{"path", path_}}, "calendar");
  EXPECT_TRUE(state_->isOpen(path_));
  EXPECT_EQ(count(), 0);
}

TEST_F(DbWindows, EachOpenOfAWindowNeedsItsClose) {
  // With the open from SetUp main now holds two, so the first close leaves one and the second
  // closes the file.
  ok("db_open", openArgs(path_), "main");
  ok("db_close", {{"path", path_}}, "main");
  EXPECT_TRUE(state_->isOpen(path_));
  ok("db_close", {{"path", path_}}, "main");
  EXPECT_FALSE(state_->isOpen(path_));
}

TEST_F(DbWindows, ReleasingAWindowRollsBackTheTransactionItLeftOpen) {
  ok("db_open", openArgs(path_), "calendar");
  ok("db_exec", stmt(path_, "BEGIN"), "calendar");
  ok("db_exec", stmt(path_, "INSERT INTO t VALUES ('unfinished')"), "calendar");
  // The window goes without a COMMIT or a close. If its transaction were left open, the count
  // below would see the unfinished row and give 1.
  state_->releaseWindow("calendar");

  EXPECT_EQ(count("main"), 0);
  // The connection is main's again and not inside a transaction.
  ok("db_exec", stmt(path_, "BEGIN"), "main");
  ok("db_exec", stmt(path_, "INSERT INTO t VALUES ('kept')"), "main");
  ok("db_exec", stmt(path_, "COMMIT"), "main");
  EXPECT_EQ(count("main"), 1);
  // And calendar's opens are gone: main's one close closes the file.
  ok("db_close", {{"path", path_}}, "main");
  EXPECT_FALSE(state_->isOpen(path_));
}

TEST_F(DbWindows, ReleasingAWindowLeavesAnotherWindowsTransactionAlone) {
  ok("db_open", openArgs(path_), "calendar");
  ok("db_exec", stmt(path_, "BEGIN"), "main");
  ok("db_exec", stmt(path_, "INSERT INTO t VALUES ('main')"), "main");
  // Statements from another page land in the shared transaction; they do not
  // make it theirs.
  ok("db_exec", stmt(path_, "INSERT INTO t VALUES ('calendar')"), "calendar");
  // A rollback here would undo both rows and leave main's COMMIT without a transaction to end. The
  // count of 2 shows that calendar's row was committed along with main's.
  state_->releaseWindow("calendar");
  ok("db_exec", stmt(path_, "COMMIT"), "main");
  EXPECT_EQ(count(), 2);
}

TEST_F(DbWindows, OwnershipEndsWithTheTransaction) {
  ok("db_open", openArgs(path_), "calendar");
  ok("db_exec", stmt(path_, "BEGIN"), "calendar");
  ok("db_exec", stmt(path_, "COMMIT"), "calendar");
  ok("db_exec", stmt(path_, "BEGIN"), "main");
  ok("db_exec", stmt(path_, "INSERT INTO t VALUES ('main')"), "main");
  // If calendar still counted as the owner after its COMMIT, this release would roll back the
  // transaction main has opened since.
  state_->releaseWindow("calendar");
  ok("db_exec", stmt(path_, "COMMIT"), "main");
  EXPECT_EQ(count(), 1);
}

// A statement marked as its window's transaction's runs only inside a
// transaction that window opened: never on its own, never in another's.
TEST_F(DbWindows, AStatementOfATransactionRunsOnlyInsideItsWindowsTransaction) {
  ok("db_open", openArgs(path_), "calendar");
  // Adds the flag to the arguments of a single statement. The batch case below builds its
  // arguments by hand, with the same flag.
  const auto marked = [&](const std::string& sql) {
    Json args = stmt(path_, sql);
    args["inTransaction"] = true;
    return args;
  };
  // Looked for inside the error text, so words that a command puts around it do not matter.
  const std::string refused = "the transaction this statement belongs to is not open";
  struct Case {
    std::string command;
    Json args;
  };
  // All three cases write a row, so a statement that ran before being refused would show in the
  // later counts. RETURNING lets the insert go through db_query.
  const std::vector<Case> cases = {
      {"db_exec", marked("INSERT INTO t VALUES ('stray')")},
      {"db_query", marked("INSERT INTO t VALUES ('stray') RETURNING v")},
      {"db_exec_batch",
       {{"path", path_}, {"sql", "INSERT INTO t VALUES ('stray');"}, {"inTransaction", true}}},
  };
  // No transaction at all, as after a BEGIN that failed.
  for (const Case& c : cases)
    EXPECT_NE(error(c.command, c.args, "main").find(refused), std::string::npos) << c.command;
  // Another window's transaction.
  ok("db_exec", stmt(path_, "BEGIN"), "calendar");
  // The shared connection is inside a transaction now, yet it is calendar's, so main's statements
  // are refused all the same. Had one slipped in, calendar's COMMIT would keep it and the count
  // would not be 0.
  for (const Case& c : cases)
    EXPECT_NE(error(c.command, c.args, "main").find(refused), std::string::npos) << c.command;
  ok("db_exec", stmt(path_, "COMMIT"), "calendar");
  EXPECT_EQ(count(), 0);
  // Its own: each runs, and the COMMIT marked the same way ends it.
  ok("db_exec", stmt(path_, "BEGIN"), "main");
  for (const Case& c : cases) ok(c.command, c.args, "main");
  ok("db_exec", marked("COMMIT"), "main");
  EXPECT_EQ(count(), 3);
}

TEST_F(DbWindows, ReleasingTheLastOpenerClosesTheFileAndKeepsCommittedWork) {
  ok("db_exec", stmt(path_, "INSERT INTO t VALUES ('committed')"), "main");
  // The batch ends with its transaction open, so the release has to roll back the row 'open' as
  // well as close the file.
  ok("db_exec_batch", {{"path", path_}, {"sql", "BEGIN; INSERT INTO t VALUES ('open');"}}, "main");
  state_->releaseWindow("main");
  EXPECT_FALSE(state_->isOpen(path_));
  // Closed for real: another connection can take the write lock at once.
  RawDatabase other(path_);
  // The key comes before anything that reads the file. With a busy timeout of 0 a lock still held
  // elsewhere fails the next statement at once instead of being waited for.
  ASSERT_EQ(other.run("PRAGMA key = \"" + kKey + "\"; PRAGMA busy_timeout = 0;"), "");
  EXPECT_EQ(other.run("BEGIN IMMEDIATE; INSERT INTO t VALUES ('other'); COMMIT;"), "");
  ok("db_open", openArgs(path_), "main");
  // Row ids follow the order of insertion, so the committed row comes first, and the rolled back
  // one must be missing between the two.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT v FROM t ORDER BY rowid")),
            Json::parse(R"([{"v":"committed"},{"v":"other"}])"));
}

TEST_F(DbWindows, ReleasingAnUnknownWindowChangesNothing) {
  state_->releaseWindow("elsewhere");
  EXPECT_TRUE(state_->isOpen(path_));
}

TEST_F(DbWindows, CallsFromManyThreadsAreSerialised) {
  constexpr int kThreads = 4;
  constexpr int kRows = 100;
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  // The workers use call and count failures in an atomic; the expectations run on the test's own
  // thread after the joins. The inserted values are distinct: thread 2 at k = 5 writes 205. In the
  // end 4 * 100 = 400 rows must be there.
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < kRows; ++k) {
        const auto answer =
            call("db_exec", stmt(path_, "INSERT INTO t VALUES (?)", {i * kRows + k}));
        const auto read = call("db_query", stmt(path_, "SELECT count(*) AS n FROM t"));
        if (!answer.ok() || !read.ok()) ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(count(), kThreads * kRows);
}

}  // namespace
}  // namespace corvanta::testing

namespace corvanta::testing {
namespace {

class DbSidecars : public DbFixture {};

TEST_F(DbSidecars, AnOpenDatabaseKeepsItsFilesUntilTheLastWindowClosesIt) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  ok("db_exec_batch", {{"path", path}, {"sql", "CREATE TABLE t(x)"}});
  // The command takes a bare file name where db_open takes the full path, so the refusal also
  // shows that the two are matched. The check that the file still exists shows that the refusal
  // came before any deletion.
  EXPECT_EQ(error("delete_database_sidecars", {{"filename", "corvanta.db"}}),
            "delete_database_sidecars: corvanta.db is open; close it before deleting its files");
  EXPECT_TRUE(std::filesystem::exists(path));

  ok("db_close", {{"path", path}});
  EXPECT_TRUE(ok("delete_database_sidecars", {{"filename", "corvanta.db"}}).is_null());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace corvanta::testing
