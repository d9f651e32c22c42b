/*
 * Exercises db_exec, db_query, db_close and db_exec_batch on a database whose table t starts
 * empty. The UNIQUE column v gives the tests an easy run-time failure: insert the same value
 * twice. They cover reported counts, reuse of a statement after a failure or a schema change,
 * parameter counting, batches that stop midway, and the stderr trace of transaction-control
 * statements. Error and trace texts are compared exactly, so changing a message's wording breaks
 * them.
 */
#include "sqlite/db_fixture.h"

namespace corvanta::testing {
namespace {

using shell::Json;

class DbStatements : public DbFixture {
 protected:
  void SetUp() override {
    ok("db_open", openArgs(path_));
    ok("db_exec", stmt(path_, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT UNIQUE)"));
  }
  // GoogleTest allows one stderr capture at a time, so calls to this must not be nested. It
  // returns only the trace; a test that also wants the command's answer has to carry it out of the
  // lambda itself.
  std::string captureStderrOf(const std::function<void()>& work) {
    ::testing::internal::CaptureStderr();
    work();
    return ::testing::internal::GetCapturedStderr();
  }
  const std::string path_ = pathOf("corvanta.db");
};

TEST_F(DbStatements, ExecReportsRowsChangedAndTheLastRowId) {
  EXPECT_EQ(ok("db_exec", stmt(path_, "INSERT INTO t(id, v) VALUES (41, 'a')")),
            Json::parse(R"({"rows_affected":1,"last_insert_rowid":41})"));
  // With no id given, SQLite takes the largest rowid plus one, here 41 + 1 = 42.
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('b')"));
  // Both rows change, but an UPDATE does not move the last rowid, so it is still 42 from the
  // insert above.
  EXPECT_EQ(ok("db_exec", stmt(path_, "UPDATE t SET v = v || '!'")),
            Json::parse(R"({"rows_affected":2,"last_insert_rowid":42})"));
  // A statement that changes no row does not repeat the previous count.
  EXPECT_EQ(ok("db_exec", stmt(path_, "CREATE TABLE other(x)")),
            Json::parse(R"({"rows_affected":0,"last_insert_rowid":42})"));
  EXPECT_EQ(ok("db_exec", stmt(path_, "DELETE FROM t WHERE id = 999")),
            Json::parse(R"({"rows_affected":0,"last_insert_rowid":42})"));
}

TEST_F(DbStatements, ExecOfAStatementWithRowsIsRefused) {
  // Setting the journal mode looks like a plain assignment, yet SQLite answers it with a row
  // holding the resulting mode, so it has to go through db_query like the others.
  for (const char* sql : {"SELECT 1", "PRAGMA journal_mode = WAL", "PRAGMA user_version"})
    EXPECT_EQ(error("db_exec", stmt(path_, sql)),
              "Execute returned results - did you mean to call query?")
        << sql;
}

// Text after the first statement is dropped without an error. A caller with several statements
// needs db_exec_batch.
TEST_F(DbStatements, ExecRunsOnlyTheFirstStatementOfTheText) {
  ok("db_exec", stmt(path_, "CREATE TABLE first(x); CREATE TABLE second(x);"));
  EXPECT_EQ(ok("db_query",
               stmt(path_, "SELECT name FROM sqlite_master WHERE name IN ('first', 'second')")),
            Json::parse(R"([{"name":"first"}])"));
}

TEST_F(DbStatements, SqlErrorsAreSqlitesOwnTextAndTheConnectionStaysUsable) {
  // This exact text is used three times, to succeed, to fail and to succeed again, so a cached
  // statement is exercised on both sides of a failure.
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES (?)", {"same"}));
  EXPECT_EQ(error("db_exec", stmt(path_, "INSERT INTO t(v) VALUES (?)", {"same"})),
            "UNIQUE constraint failed: t.v");
  EXPECT_EQ(error("db_query", stmt(path_, "SELECT nope FROM t")), "no such column: nope");
  EXPECT_EQ(error("db_exec", stmt(path_, "INSERT INTO missing VALUES (1)")),
            "no such table: missing");
  EXPECT_EQ(error("db_exec", stmt(path_, "INSERT INTO")), "incomplete input");
  // The cached statement that failed binds afresh on its next use.
  EXPECT_EQ(ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES (?)", {"other"}))["rows_affected"],
            1);
  // Only 'same' and 'other' are stored; none of the failed calls in between left a row.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t")),
            Json::parse(R"([{"n":2}])"));
}

TEST_F(DbStatements, ACachedQuerySeesASchemaChange) {
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('a')"));
  // The same text runs before and after the ALTER, so column names or a column count kept from
  // this first run would lose `extra`. The old row then reads 5 because ADD COLUMN applies its
  // default to rows already present.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT * FROM t")), Json::parse(R"([{"id":1,"v":"a"}])"));
  ok("db_exec", stmt(path_, "ALTER TABLE t ADD COLUMN extra DEFAULT 5"));
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT * FROM t")),
            Json::parse(R"([{"id":1,"v":"a","extra":5}])"));
}

TEST_F(DbStatements, AStatementStoppedAtItsFirstRowStartsAfreshOnItsNextUse) {
  // An exec refused for returning rows stopped mid-statement; the cached
  // statement must not carry on from its second row the next time.
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('a')"));
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('b')"));
  const std::string sql = "SELECT v FROM t ORDER BY id";
  // The error text is checked elsewhere; this call is made only to stop the SELECT after its first
  // row.
  error("db_exec", stmt(path_, sql));
  EXPECT_EQ(ok("db_query", stmt(path_, sql)), Json::parse(R"([{"v":"a"},{"v":"b"}])"));
  // SQLite refuses to VACUUM while another statement on the connection is still running, so
  // success here shows that both uses of the SELECT were finished or reset.
  ok("db_exec", stmt(path_, "VACUUM"));
}

// A lone comment, an empty text and bare semicolons hold nothing to run, and each command gives
// its ordinary empty answer: no rows, zero rows affected, or null.
TEST_F(DbStatements, NonStatementTextDoesNothing) {
  EXPECT_EQ(ok("db_query", stmt(path_, "  -- nothing")), Json::array());
  EXPECT_EQ(ok("db_exec", stmt(path_, ""))["rows_affected"], 0);
  EXPECT_TRUE(ok("db_exec_batch", {{"path", path_}, {"sql", " ; ;"}}).is_null());
}

struct CountCase {
  const char* sql;
  const char* querySql;  // a query with the same placeholders
  const char* params;
  // One text serves both commands, so db_exec and db_query must word the mismatch alike.
  std::string expected;
};

class DbParameterCount : public DbStatements, public ::testing::WithParamInterface<CountCase> {};

// The closing count shows that a mismatch is caught before the INSERT takes effect. Without that
// check, an unbound placeholder would be stored as NULL, since SQLite treats it so.
TEST_P(DbParameterCount, MustMatchThePlaceholders) {
  const Json params = Json::parse(GetParam().params);
  EXPECT_EQ(error("db_exec", stmt(path_, GetParam().sql, params)), GetParam().expected);
  EXPECT_EQ(error("db_query", stmt(path_, GetParam().querySql, params)), GetParam().expected);
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t")),
            Json::parse(R"([{"n":0}])"));
}

INSTANTIATE_TEST_SUITE_P(
    Mismatch, DbParameterCount,
    ::testing::Values(
        CountCase{"INSERT INTO t(id, v) VALUES (?, ?)", "SELECT * FROM t WHERE id = ? AND v = ?",
                  "[]", "Wrong number of parameters passed to query. Got 0, needed 2"},
        CountCase{"INSERT INTO t(id, v) VALUES (?, ?)", "SELECT * FROM t WHERE id = ? AND v = ?",
                  "[1]", "Wrong number of parameters passed to query. Got 1, needed 2"},
        // Too many: binding stops at the first surplus one.
        CountCase{"INSERT INTO t(id, v) VALUES (?, ?)", "SELECT * FROM t WHERE id = ? AND v = ?",
                  "[1, 2, 3, 4, 5]", "Wrong number of parameters passed to query. Got 3, needed 2"},
        CountCase{"INSERT INTO t(id, v) VALUES (1, 'x')", "SELECT * FROM t", "[1]",
                  "Wrong number of parameters passed to query. Got 1, needed 0"}));

// Built on the bare fixture because DbStatements would open a database first.
class DbNotOpen : public DbFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DbNotOpen, NamesTheCommandAndThePath) {
  const std::string path = pathOf("never.db");
  // One object carries the fields of all the commands listed below, so none of them fails on a
  // missing argument before it looks up the path.
  const Json args = {{"path", path},
                     {"sql", "SELECT 1"},
                     {"params", Json::array()},
                     {"statements", Json::array()}};
  EXPECT_EQ(error(GetParam(), args), std::string(GetParam()) + ": no open db at " + path);
}

INSTANTIATE_TEST_SUITE_P(Commands, DbNotOpen,
                         ::testing::Values("db_exec", "db_query", "db_query_committed",
                                           "db_exec_batch", "db_transaction"));

TEST_F(DbStatements, CloseOfAPathNeverOpenedAnswersNull) {
  EXPECT_TRUE(ok("db_close", {{"path", pathOf("never.db")}}).is_null());
  // A relative path is answered like an unknown one, not refused. The check after it shows that
  // neither call closed the database that is open.
  EXPECT_TRUE(ok("db_close", {{"path", "relative"}}).is_null());
  EXPECT_TRUE(state_->isOpen(path_));
}

TEST_F(DbStatements, BatchRunsEveryStatementAndStopsAtTheFirstFailure) {
  // Unlike db_exec, a batch accepts a SELECT in the middle and discards its rows.
  EXPECT_TRUE(ok("db_exec_batch", {{"path", path_},
                                   {"sql",
                                    "INSERT INTO t(v) VALUES ('a'); SELECT * FROM t; "
                                    "INSERT INTO t(v) VALUES ('b');"}})
                  .is_null());
  // A batch is no transaction of its own: 'c' was already committed when the duplicate 'a' failed,
  // and 'd' was never reached.
  EXPECT_EQ(error("db_exec_batch", {{"path", path_},
                                    {"sql",
                                     "INSERT INTO t(v) VALUES ('c'); INSERT INTO t(v) "
                                     "VALUES ('a'); INSERT INTO t(v) VALUES ('d');"}}),
            "UNIQUE constraint failed: t.v");
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT v FROM t ORDER BY id")),
            Json::parse(R"([{"v":"a"},{"v":"b"},{"v":"c"}])"));
  // Statements are compiled as they are reached, so the bad text at the end does not stop 'e' from
  // being stored, which makes four rows.
  EXPECT_EQ(
      error("db_exec_batch", {{"path", path_}, {"sql", "INSERT INTO t(v) VALUES ('e'); bogus"}}),
      "near \"bogus\": syntax error");
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t")),
            Json::parse(R"([{"n":4}])"));
}

TEST_F(DbStatements, ABatchThatOpenedATransactionLeavesItToThePage) {
  EXPECT_EQ(error("db_exec_batch",
                  {{"path", path_}, {"sql", "BEGIN; INSERT INTO t(v) VALUES ('x'); bogus;"}}),
            "near \"bogus\": syntax error");
  // SQLite rejects a ROLLBACK when no transaction is active, so this also proves that the failed
  // batch left its BEGIN open.
  ok("db_exec", stmt(path_, "ROLLBACK"));
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t")),
            Json::parse(R"([{"n":0}])"));
}

// Transaction-control texts and whether they are traced.
struct TraceCase {
  // Used as the test's name suffix, so it must be unique in the list and hold only letters, digits
  // or underscores.
  const char* name;
  std::string sql;
  bool traced;
};

class DbTrace : public DbStatements, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(DbTrace, FollowsTheWholeTextAndPrefixRules) {
  const std::string& sql = GetParam().sql;
  // Only the first character counts: "rollback" also contains a b, but at index 4, so it is not
  // taken for a begin.
  const bool begins = sql.find_first_of("Bb") == 0;
  // Run outside the capture, or its own two trace lines would be part of the result.
  if (!begins) ok("db_exec", stmt(path_, "BEGIN"));
  const std::string trace = captureStderrOf([&] { ok("db_exec", stmt(path_, sql)); });
  if (!GetParam().traced) {
    EXPECT_EQ(trace, "");
  } else if (begins) {
    // The text is echoed exactly as sent, so "BEGIN " shows two spaces before the bracket. One
    // line is written before the statement runs and one after, which is why the two autocommit
    // values differ.
    EXPECT_EQ(trace, "[sqlite] " + sql + " (autocommit_before=true)\n[sqlite] " + sql +
                         " OK autocommit_after=false\n");
  } else {
    EXPECT_EQ(trace, "[sqlite] " + sql + " (autocommit_before=false)\n[sqlite] " + sql +
                         " OK autocommit_after=true\n");
  }
  // This succeeds only if the text really began a transaction, which covers "Begin IMMEDIATE" too:
  // it runs although it is not traced.
  if (begins) ok("db_exec", stmt(path_, "ROLLBACK"));
}

// A lone begin, commit or rollback is traced in mixed case too, and the last two also with a
// semicolon directly attached. Text following BEGIN is stricter: "BEGIN IMMEDIATE" and "begin
// immediate" are traced, "Begin IMMEDIATE" is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, DbTrace,
    ::testing::Values(
        TraceCase{"LowerBegin", "begin", true}, TraceCase{"MixedBegin", "Begin", true},
        TraceCase{"UpperBegin", "BEGIN", true},
        TraceCase{"BeginImmediate", "BEGIN IMMEDIATE", true},
        TraceCase{"LowerBeginImmediate", "begin immediate", true},
        TraceCase{"MixedBeginImmediate", "Begin IMMEDIATE", false},
        TraceCase{"BeginWithTrailingSpace", "BEGIN ", true}, TraceCase{"Commit", "COMMIT", true},
        TraceCase{"CommitSemicolon", "COMMIT;", true},
        TraceCase{"CommitSpaceSemicolon", "COMMIT ;", false},
        TraceCase{"MixedCommit", "Commit", true}, TraceCase{"Rollback", "rollback", true},
        TraceCase{"RollbackSemicolon", "ROLLBACK;", true},
        TraceCase{"EndIsNotTraced", "END", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbStatements, AFailedControlStatementIsTracedWithItsError) {
  std::string message;
  const std::string trace =
      captureStderrOf([&] { message = error("db_exec", stmt(path_, "COMMIT")); });
  EXPECT_EQ(message, "cannot commit - no transaction is active");
  EXPECT_EQ(trace,
            "[sqlite] COMMIT (autocommit_before=true)\n"
            "[sqlite] COMMIT FAILED autocommit_now=true err=cannot commit - no transaction is "
            "active\n");
}

TEST_F(DbStatements, QueriesAndBatchesAreNotTraced) {
  const std::string trace = captureStderrOf([&] {
    ok("db_query", stmt(path_, "SELECT 1 AS one"));
    // The same words would be traced if sent through db_exec.
    ok("db_exec_batch", {{"path", path_}, {"sql", "BEGIN; COMMIT;"}});
  });
  EXPECT_EQ(trace, "");
}

}  // namespace
}  // namespace corvanta::testing
