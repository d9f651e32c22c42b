#include "sqlite/db_fixture.h"

namespace corvanta::testing {
namespace {

using shell::Json;

// Reads on a file's reader connection see what was last committed, whatever
// the writer is doing, and can change nothing.
class DbReader : public DbFixture {
 protected:
  void SetUp() override {
    ok("db_open", openArgs(path_));
    ok("db_exec", stmt(path_, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)"));
    ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('committed')"));
  }
  Json committed(const std::string& sql) { return ok("db_query_committed", stmt(path_, sql)); }
  const std::string path_ = pathOf("corvanta.db");
};

TEST_F(DbReader, SeesTheLastCommitNotTheTransactionInProgress) {
  ok("db_exec", stmt(path_, "BEGIN"));
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('pending')"));
  // The writer's own reads see its transaction; the reader does not.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM t"))[0]["n"], 2);
  EXPECT_EQ(committed("SELECT v FROM t"), Json::parse(R"([{"v":"committed"}])"));
  ok("db_exec", stmt(path_, "COMMIT"));
  EXPECT_EQ(committed("SELECT count(*) AS n FROM t")[0]["n"], 2);
}

TEST_F(DbReader, SeesTablesMadeAfterItOpened) {
  ok("db_exec", stmt(path_, "CREATE TABLE later(x)"));
  ok("db_exec", stmt(path_, "INSERT INTO later VALUES (7)"));
  EXPECT_EQ(committed("SELECT x FROM later"), Json::parse(R"([{"x":7}])"));
}

TEST_F(DbReader, AnswersBlobsInTheAskedForm) {
  ok("db_exec", stmt(path_, "CREATE TABLE b(v BLOB)"));
  ok("db_exec", stmt(path_, "INSERT INTO b VALUES (x'0102')"));
  Json args = stmt(path_, "SELECT v FROM b");
  EXPECT_EQ(ok("db_query_committed", args), Json::parse(R"([{"v":[1,2]}])"));
  args["compactBytes"] = true;
  EXPECT_EQ(ok("db_query_committed", args), Json::parse(R"([{"v":{"__bytes":"AQI="}}])"));
}

class DbReaderRefuses : public DbReader, public ::testing::WithParamInterface<const char*> {};

TEST_P(DbReaderRefuses, AndTheFileStaysAsItWas) {
  EXPECT_EQ(error("db_query_committed", stmt(path_, GetParam())),
            "only a read runs on a reader connection");
  // Nothing was written, and no transaction was left open on the reader: a
  // commit made afterwards is seen.
  ok("db_exec", stmt(path_, "INSERT INTO t(v) VALUES ('after')"));
  EXPECT_EQ(committed("SELECT v FROM t ORDER BY id"),
            Json::parse(R"([{"v":"committed"},{"v":"after"}])"));
}

INSTANTIATE_TEST_SUITE_P(Statements, DbReaderRefuses,
                         ::testing::Values("INSERT INTO t(v) VALUES ('x') RETURNING id",
                                           "DELETE FROM t", "CREATE TABLE u(x)", "DROP TABLE t",
                                           "BEGIN", "BEGIN IMMEDIATE", "SAVEPOINT s"));

}  // namespace
}  // namespace corvanta::testing
