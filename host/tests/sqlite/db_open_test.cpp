#include "sqlite/db_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace corvanta::testing {
namespace {

using shell::Json;

class DbOpen : public DbFixture {};

TEST_F(DbOpen, CreatesAnEncryptedFileThatReopensWithItsKey) {
  const std::string path = pathOf("corvanta.db");
  EXPECT_TRUE(ok("db_open", openArgs(path)).is_null());
  ok("db_exec_batch",
     {{"path", path}, {"sql", "CREATE TABLE t(v); INSERT INTO t VALUES ('kept');"}});
  EXPECT_TRUE(ok("db_close", {{"path", path}}).is_null());
  EXPECT_FALSE(state_->isOpen(path));

  ok("db_open", openArgs(path));
  EXPECT_EQ(ok("db_query", stmt(path, "SELECT v FROM t")), Json::parse(R"([{"v":"kept"}])"));
}

TEST_F(DbOpen, AppliesTheConnectionPragmas) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  // In SQLite's numbering synchronous 1 is NORMAL and temp_store 2 is MEMORY; the timeout is in
  // milliseconds.
  const Json expected = Json::parse(
      R"([{"journal_mode":"wal","synchronous":1,"foreign_keys":1,"temp_store":2,"timeout":5000}])");
  // Reads the settings on the connection that db_open made, because most of them belong to the
  // connection and not to the file.
  EXPECT_EQ(
      ok("db_query", stmt(path,
                          "SELECT (SELECT journal_mode FROM pragma_journal_mode) AS journal_mode,"
                          " (SELECT synchronous FROM pragma_synchronous) AS synchronous,"
                          " (SELECT foreign_keys FROM pragma_foreign_keys) AS foreign_keys,"
                          " (SELECT temp_store FROM pragma_temp_store) AS temp_store,"
                          " (SELECT timeout FROM pragma_busy_timeout) AS timeout")),
      expected);
}

TEST_F(DbOpen, TheFileIsNotReadableAsPlainSqlite) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  ok("db_exec_batch",
     {{"path", path}, {"sql", "CREATE TABLE secret(v); INSERT INTO secret VALUES ('findme');"}});
  // Closing the last connection moves the write-ahead log into the main file, so the byte search
  // below covers the table and its row.
  ok("db_close", {{"path", path}});

  RawDatabase plain(path);
  EXPECT_EQ(plain.run("SELECT count(*) FROM sqlite_master"), "file is not a database");
  const std::string bytes = readFile(path);
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  EXPECT_EQ(bytes.find("findme"), std::string::npos);
  EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
}

TEST_F(DbOpen, DebiansSqliteToolCannotReadTheFile) {
  // An independent SQLite build, not the one linked here.
  ASSERT_EQ(std::system("command -v sqlite3 >/dev/null 2>&1"), 0) << "the sqlite3 tool is missing";
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  ok("db_exec", stmt(path, "CREATE TABLE t(v)"));
  ok("db_close", {{"path", path}});

  // popen reads standard output alone, so 2>&1 brings the error message in as well.
  const std::string command = "sqlite3 '" + path + "' 'SELECT name FROM sqlite_master' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  EXPECT_NE(pclose(pipe), 0);
  EXPECT_NE(output.find("file is not a database"), std::string::npos) << output;
}

TEST_F(DbOpen, TheKeyLiteralIsTheSameRawKeyAsSqlciphersKeyPragma) {
  // A file made here opens in any SQLCipher tool given the same literal.
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  ok("db_exec_batch", {{"path", path}, {"sql", "CREATE TABLE t(v); INSERT INTO t VALUES (7);"}});
  ok("db_close", {{"path", path}});

  RawDatabase other(path);
  ASSERT_EQ(other.run("PRAGMA key = \"" + kKey + "\";"), "");
  EXPECT_EQ(other.run("SELECT v FROM t"), "");
}

TEST_F(DbOpen, AWrongKeyFailsVerificationAndLeavesNothingOpen) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  // Puts content in the file, so the wrong key has something to fail on.
  ok("db_exec", stmt(path, "CREATE TABLE t(v)"));
  ok("db_close", {{"path", path}});

  EXPECT_EQ(error("db_open", openArgs(path, kOtherKey)),
            "SQLCipher key verification failed: file is not a database");
  EXPECT_FALSE(state_->isOpen(path));
  // A failed open must not stay registered, or this query would reach a connection with the wrong
  // key.
  EXPECT_EQ(error("db_query", stmt(path, "SELECT 1")), "db_query: no open db at " + path);
  // The right key still works afterwards: the failed attempt changed nothing.
  ok("db_open", openArgs(path));
}

TEST_F(DbOpen, NoKeyOnAnEncryptedFileFailsInThePragmas) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  ok("db_exec", stmt(path, "CREATE TABLE t(v)"));
  ok("db_close", {{"path", path}});

  EXPECT_EQ(error("db_open", {{"path", path}}), "PRAGMA setup failed: file is not a database");
  EXPECT_EQ(error("db_open", {{"path", path}, {"encryptionKey", nullptr}}),
            "PRAGMA setup failed: file is not a database");
  EXPECT_FALSE(state_->isOpen(path));
}

TEST_F(DbOpen, WithoutAKeyTheFileIsPlainSqlite) {
  const std::string path = pathOf("plain.db");
  ok("db_open", {{"path", path}});
  ok("db_exec", stmt(path, "CREATE TABLE t(v)"));
  ok("db_close", {{"path", path}});
  RawDatabase plain(path);
  EXPECT_EQ(plain.run("SELECT * FROM t"), "");
}

TEST_F(DbOpen, ASecondOpenKeepsTheFirstConnectionWhateverTheKey) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  ok("db_exec", stmt(path, "CREATE TEMP TABLE only_here(v)"));
  // The key "not a key" would be refused as malformed on a closed path, so the check for an open
  // connection must come before the check of the key.
  for (const Json& again :
       {openArgs(path, kOtherKey), openArgs(path, "not a key"), Json{{"path", path}}})
    EXPECT_TRUE(ok("db_open", again).is_null());
  // A temporary table lives on one connection only: it is the same one.
  EXPECT_EQ(ok("db_query", stmt(path, "SELECT count(*) AS n FROM only_here")),
            Json::parse(R"([{"n":0}])"));
}

TEST_F(DbOpen, AKeyThatIsNotTextIsAnArgumentError) {
  const std::string message = error("db_open", {{"path", pathOf("a.db")}, {"encryptionKey", 5}});
  EXPECT_NE(message.find("encryptionKey"), std::string::npos) << message;
  EXPECT_NE(message.find("db_open"), std::string::npos) << message;
}

TEST_F(DbOpen, AFolderThatCannotHoldTheFileGivesSqlitesText) {
  // The path lies inside the data directory and the key is well formed, so both checks pass and
  // SQLite fails on the missing folder.
  EXPECT_EQ(error("db_open", openArgs(pathOf("missing/corvanta.db"))),
            "unable to open database file");
}

struct KeyCase {
  const char* name;
  std::string key;
};

class DbOpenKeyLiteral : public DbFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DbOpenKeyLiteral, IsRefusedBeforeTheFileIsCreated) {
  const std::string path = pathOf("corvanta.db");
  const std::string message = error("db_open", openArgs(path, GetParam().key));
  EXPECT_EQ(message, "invalid SQLCipher key literal");
  // The key is checked first, so a bad one leaves no empty file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(state_->isOpen(path));
}

// A valid literal is x, a quote, 64 hex digits and a quote: 67 characters. NoLeadingX, CapitalX,
// NotHex, DoubleQuotes, NoClosingQuote and SqlInjection also come to 67, the last as 2 + 60 + 5,
// so a length check alone would accept them.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DbOpenKeyLiteral,
    ::testing::Values(KeyCase{"Short", "x'" + std::string(63, 'a') + "'"},
                      KeyCase{"Long", "x'" + std::string(65, 'a') + "'"},
                      KeyCase{"NoLeadingX", "'" + std::string(64, 'a') + "''"},
                      KeyCase{"CapitalX", "X'" + std::string(64, 'a') + "'"},
                      KeyCase{"NotHex", "x'" + std::string(63, 'a') + "g'"},
                      KeyCase{"DoubleQuotes", "x\"" + std::string(64, 'a') + "\""},
                      KeyCase{"NoClosingQuote", "x'" + std::string(65, 'a')},
                      KeyCase{"Passphrase", "correct horse battery staple"}, KeyCase{"Empty", ""},
                      KeyCase{"SqlInjection", "x'" + std::string(60, 'a') + "\";--'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbOpen, UpperCaseHexDigitsAreAccepted) {
  const std::string upper = "x'" + std::string(32, 'A') + std::string(32, 'f') + "'";
  const std::string path = pathOf("upper.db");
  ok("db_open", openArgs(path, upper));
  ok("db_exec", stmt(path, "CREATE TABLE t(v)"));
  // Needed before the second open, which would otherwise keep this connection and succeed whatever
  // the key.
  ok("db_close", {{"path", path}});
  // The same digits in lower case are the same key.
  const std::string lower = "x'" + std::string(32, 'a') + std::string(32, 'f') + "'";
  ok("db_open", openArgs(path, lower));
}

}  // namespace
}  // namespace corvanta::testing
