/*
 * Drives db_transaction, which begins a transaction, runs a list of statements in order and
 * commits, or rolls everything back when a statement or the commit itself fails. Tests build
 * statement records with exec and query, wrap them with transaction, then use separate commands on
 * the same path to see what was kept and whether a transaction is still open. The parameterized
 * suite at the end writes its arguments as raw JSON text, so that malformed records reach the
 * argument parser unchanged.
 */
#include "sqlite/db_fixture.h"

namespace corvanta::testing {
namespace {

using shell::Json;

class DbTransaction : public DbFixture {
 protected:
  void SetUp() override {
    ok("db_open", openArgs(path_));
    ok("db_exec", stmt(path_, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT UNIQUE)"));
  }
  // The empty default still sends `params`, because a record without that field is refused.
  static Json exec(const std::string& sql, Json params = Json::array()) {
    return {{"kind", "exec"}, {"sql", sql}, {"params", std::move(params)}};
  }
  static Json query(const std::string& sql, Json params = Json::array()) {
    return {{"kind", "query"}, {"sql", sql}, {"params", std::move(params)}};
  }
  Json transaction(Json statements) {
    return {{"path", path_}, {"statements", std::move(statements)}};
  }
  // This reads on the writer's own connection, so it would count uncommitted rows too. A test that
  // must prove a commit or a rollback needs a further check, such as a new BEGIN or a reopen.
  Json count() { return ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t"))[0]["n"]; }
  const std::string path_ = pathOf("corvanta.db");
};

TEST_F(DbTransaction, AnswersOneResultPerStatementInOrder) {
  // The query stands between the inserts and finds only 'a': each statement sees the work before
  // it, though nothing is committed yet.
  const Json results = ok("db_transaction", transaction({exec("INSERT INTO t(v) VALUES (?)", {"a"}),
                                                         query("SELECT v FROM t"),
                                                         // Any kind other than "query" executes.
                                                         {{"kind", "write"},
                                                          {"sql", "INSERT INTO t(v) VALUES ('b')"},
                                                          {"params", Json::array()}}}));
  // The "write" statement is reported as "exec"; the answer does not echo the kind it was sent.
  EXPECT_EQ(results, Json::parse(R"([
    {"kind":"exec","rows_affected":1,"last_insert_rowid":1},
    {"kind":"query","rows":[{"v":"a"}]},
    {"kind":"exec","rows_affected":1,"last_insert_rowid":2}])"));
  EXPECT_EQ(count(), 2);
  // Committed: nothing is left open on the connection.
  ok("db_exec", stmt(path_, "BEGIN"));
  ok("db_exec", stmt(path_, "ROLLBACK"));
}

TEST_F(DbTransaction, AcceptsStatementsAsThreeElementArrays) {
  // The positional form takes kind, sql and params in that order, and params must be present even
  // when empty.
  ok("db_transaction", transaction({Json::array({"exec", "INSERT INTO t(v) VALUES (?)", {"a"}}),
                                    Json::array({"query", "SELECT 1 AS one", Json::array()})}));
  EXPECT_EQ(count(), 1);
}

TEST_F(DbTransaction, AFailingStatementRollsBackTheEarlierOnes) {
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('taken')"));
  // The first insert succeeds, the second breaks the UNIQUE rule and the third is never reached,
  // so only the row from before the transaction may remain.
  EXPECT_EQ(error("db_transaction", transaction({exec("INSERT INTO t(v) VALUES ('new')"),
                                                 exec("INSERT INTO t(v) VALUES ('taken')"),
                                                 exec("INSERT INTO t(v) VALUES ('never')")})),
            "UNIQUE constraint failed: t.v");
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT v FROM t")), Json::parse(R"([{"v":"taken"}])"));
  // Rolled back on disk too, not only hidden on this connection.
  ok("db_close", {{"path", path_}});
  ok("db_open", openArgs(path_));
  EXPECT_EQ(count(), 1);
}

TEST_F(DbTransaction, AFailingQueryOrBindingRollsBackToo) {
  // The three fail at different points: an unknown column when compiled, a missing parameter when
  // bound, and a row returned to an exec when run. Each follows a good insert of 'x', which must
  // be gone before the next round.
  for (const Json& failing :
       {query("SELECT nope FROM t"), exec("INSERT INTO t(v) VALUES (?)", Json::array()),
        exec("SELECT 1")}) {
    EXPECT_FALSE(
        call("db_transaction", transaction({exec("INSERT INTO t(v) VALUES ('x')"), failing})).ok());
    EXPECT_EQ(count(), 0) << failing.dump();
  }
}

TEST_F(DbTransaction, AFailedCommitRollsBack) {
  // A deferred foreign key is checked at COMMIT, so both inserts succeed and the missing parent 99
  // is noticed only at the end. SQLite enforces this only on connections with foreign keys
  // switched on, so the test depends on that too.
  ok("db_exec",
     stmt(path_, "CREATE TABLE child(parent REFERENCES t(id) DEFERRABLE INITIALLY DEFERRED)"));
  EXPECT_EQ(error("db_transaction", transaction({exec("INSERT INTO t(v) VALUES ('x')"),
                                                 exec("INSERT INTO child VALUES (99)")})),
            "FOREIGN KEY constraint failed");
  // SQLite keeps a transaction open when its COMMIT fails on a deferred constraint. Without an
  // explicit rollback both counts would be 1 and the BEGIN below would fail.
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM child")),
            Json::parse(R"([{"n":0}])"));
  ok("db_exec", stmt(path_, "BEGIN"));  // no transaction was left open
}

TEST_F(DbTransaction, InsideAPageTransactionItFailsAndLeavesThatTransactionAlone) {
  ok("db_exec", stmt(path_, "BEGIN"));
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('page')"));
  // The command's own BEGIN is what fails here. A rollback in answer to that would throw away the
  // page's row, so only a transaction the command started itself may be rolled back.
  EXPECT_EQ(error("db_transaction", transaction({exec("INSERT INTO t(v) VALUES ('host')")})),
            "cannot start a transaction within a transaction");
  ok("db_exec", stmt(path_, "COMMIT"));
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT v FROM t")), Json::parse(R"([{"v":"page"}])"));
}

TEST_F(DbTransaction, ControlTextInsideIsTracedAsInExec) {
  ::testing::internal::CaptureStderr();
  // The inner COMMIT ends the command's transaction early, so an error is expected and the answer
  // is kept to be checked after the trace.
  const shell::Answer answer = call("db_transaction", transaction({exec("COMMIT")}));
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("[sqlite] COMMIT (autocommit_before=false)\n[sqlite] COMMIT OK "
                       "autocommit_after=true\n"),
            std::string::npos)
      << trace;
  // The closing COMMIT then finds no transaction.
  EXPECT_EQ(answer.error(), "cannot commit - no transaction is active");
}

struct MalformedCase {
  const char* name;
  // Raw JSON for the `statements` value, spliced in as it stands.
  const char* statements;
  const char* reason;
};

class DbTransactionArgs : public DbTransaction,
                          public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(DbTransactionArgs, AreArgumentErrorsAndRunNothing) {
  // The path is pasted in unescaped, so it must not contain a quote or a backslash.
  const std::string args =
      R"({"path":")" + path_ + R"(","statements":)" + GetParam().statements + "}";
  const shell::Answer answer = callCommand(table_, app_, "db_transaction", args);
  EXPECT_EQ(
      answer.error(),
      std::string("invalid args `statements` for command `db_transaction`: ") + GetParam().reason);
  // Two of the cases carry a valid INSERT, so an empty table shows that the list was rejected
  // before anything ran.
  EXPECT_EQ(count(), 0);
}

// The raw strings need the j delimiter because some hold SQL ending in )" which would close a
// plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Statements, DbTransactionArgs,
    ::testing::Values(
        MalformedCase{"NotAList", R"j({"kind":"exec"})j", "invalid type: map, expected a sequence"},
        MalformedCase{"MissingParams", R"j([{"kind":"exec","sql":"INSERT INTO t(v) VALUES (1)"}])j",
                      "missing field `params`"},
        MalformedCase{"MissingKind", R"j([{"sql":"x","params":[]}])j", "missing field `kind`"},
        MalformedCase{"TwoElements", R"j([["exec","INSERT INTO t(v) VALUES (1)"]])j",
                      "invalid length 2, expected struct TxStatement with 3 elements"},
        MalformedCase{"FourElements", R"j([["exec","x",[],1]])j",
                      "invalid length 4, expected struct TxStatement with 3 elements"},
        MalformedCase{"NumberSql", R"j([["exec",5,[]]])j",
                      "invalid type: integer `5`, expected a string"},
        MalformedCase{"ParamsNotAList", R"j([{"kind":"exec","sql":"x","params":{}}])j",
                      "invalid type: map, expected a sequence"},
        MalformedCase{"NotARecord", R"j(["exec"])j",
                      "invalid type: string \"exec\", expected struct TxStatement"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvanta::testing
