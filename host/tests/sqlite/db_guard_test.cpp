#include "sqlite/db_fixture.h"

#include <functional>

namespace corvanta::testing {
namespace {

using shell::Json;

// Where db_open may not open a file, relative to the data directory.
struct PathCase {
  const char* name;
  std::function<std::string(const std::filesystem::path& dataDir)> path;
};

class DbOpenPath : public DbFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DbOpenPath, IsRefusedAndNoFileAppears) {
  const std::filesystem::path outside = data_.root() / "outside";
  std::filesystem::create_directories(outside);
  // Gives the SymlinkedFolder case a name inside the data directory that leads out of it; a check
  // on the text of the path alone would let it through.
  std::filesystem::create_symlink(outside, data_.dataDir() / "link");
  const std::string path = GetParam().path(data_.dataDir());

  // Compared up to a NUL, where the error text ends.
  EXPECT_EQ(error("db_open", openArgs(path)),
            std::string("db_open: path is not inside the data directory: ") + path.c_str());
  EXPECT_FALSE(state_->isOpen(path));
  // An empty folder shows that nothing was created through the link; escape.db is the name the
  // Sibling and DotDot cases would create.
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(std::filesystem::exists(data_.root() / "escape.db"));
}

// The last case holds a NUL: cut there, as a C string is, the path is the data directory itself,
// while the whole string looks like a file below it.
INSTANTIATE_TEST_SUITE_P(
    Outside, DbOpenPath,
    ::testing::Values(
        PathCase{"Sibling",
                 [](const auto& dir) { return (dir.parent_path() / "escape.db").string(); }},
        PathCase{"DotDot", [](const auto& dir) { return (dir / ".." / "escape.db").string(); }},
        PathCase{"SymlinkedFolder",
                 [](const auto& dir) { return (dir / "link" / "corvanta.db").string(); }},
        PathCase{"Relative", [](const auto&) { return std::string("corvanta.db"); }},
        PathCase{
            "UriName",
            [](const auto& dir) { return "file:" + (dir / "corvanta.db").string() + "?mode=rwc"; }},
        PathCase{"UriMemory", [](const auto&) { return std::string("file::memory:"); }},
        PathCase{"Memory", [](const auto&) { return std::string(":memory:"); }},
        PathCase{"TheFolderItself", [](const auto& dir) { return dir.string(); }},
        PathCase{"Empty", [](const auto&) { return std::string(); }},
        PathCase{"NulCutsToTheFolder",
                 [](const auto& dir) { return dir.string() + std::string(1, '\0') + "/x.db"; }}),
    [](const auto& info) { return std::string(info.param.name); });

class DbOpenPathInside : public DbFixture {};

// Paths are judged by where they lead, not by how they are spelled: alias/b.db must appear as
// sub/b.db, and sub/../c.db as c.db.
TEST_F(DbOpenPathInside, SubfoldersAndLinksThatStayInsideAreAccepted) {
  std::filesystem::create_directories(data_.dataDir() / "sub");
  std::filesystem::create_directory_symlink(data_.dataDir() / "sub", data_.dataDir() / "alias");
  for (const std::string path : {pathOf("sub/a.db"), pathOf("alias/b.db"), pathOf("sub/../c.db")})
    EXPECT_TRUE(ok("db_open", openArgs(path)).is_null()) << path;
  EXPECT_TRUE(std::filesystem::exists(data_.dataDir() / "sub/b.db"));
  EXPECT_TRUE(std::filesystem::exists(data_.dataDir() / "c.db"));
}

// The link's target does not exist yet, so opening it would create the file outside; the check has
// to follow a link even when nothing is at its end.
TEST_F(DbOpenPathInside, ADanglingLinkToAFileOutsideIsRefused) {
  const std::filesystem::path target = data_.root() / "outside.db";
  std::filesystem::create_symlink(target, data_.dataDir() / "corvanta.db");
  EXPECT_EQ(error("db_open", openArgs(pathOf("corvanta.db"))),
            "db_open: path is not inside the data directory: " + pathOf("corvanta.db"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Statements page SQL may not run, and what must not have happened after.
struct RefusedCase {
  const char* name;
  const char* command;
  std::string sql;  // "@" stands for a folder outside the data directory
  std::string expected;
};

class DbRefused : public DbFixture, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  void SetUp() override {
    ok("db_open", openArgs(path_));
    ok("db_exec_batch", {{"path", path_}, {"sql", "CREATE TABLE t(v); INSERT INTO t VALUES (1);"}});
    std::filesystem::create_directories(outside_);
  }
  // Puts the real folder in place of each @, searching from the start again after every
  // replacement, so the folder's path must hold no @ itself.
  std::string withOutside(std::string sql) const {
    for (auto at = sql.find('@'); at != std::string::npos; at = sql.find('@'))
      sql.replace(at, 1, outside_.string());
    return sql;
  }
  const std::string path_ = pathOf("corvanta.db");
  const std::filesystem::path outside_ = data_.root() / "outside";
};

TEST_P(DbRefused, FailsAndLeavesTheDatabaseAsItWas) {
  const RefusedCase& c = GetParam();
  const std::string sql = withOutside(c.sql);
  // Each command wants the SQL in its own shape: bare for a batch, inside a list of statements for
  // a transaction, and with params for db_exec and db_query.
  Json args =
      std::string(c.command) == "db_exec_batch" ? Json{{"path", path_}, {"sql", sql}}
      : std::string(c.command) == "db_transaction"
          ? Json{{"path", path_},
                 {"statements", {{{"kind", "exec"}, {"sql", sql}, {"params", Json::array()}}}}}
          : stmt(path_, sql);
  EXPECT_EQ(error(c.command, args), c.expected);
  EXPECT_TRUE(std::filesystem::is_empty(outside_)) << "a file was written outside";
  EXPECT_FALSE(std::filesystem::exists(pathOf("other.db")));

  // Same key, same data, same single database on the connection.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM pragma_database_list")),
            Json::parse(R"([{"n":1}])"));
  // Reopening with the first key proves that a refused rekey did not take effect: under another
  // key, db_open would fail.
  ok("db_close", {{"path", path_}});
  ok("db_open", openArgs(path_));
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT v FROM t")), Json::parse(R"([{"v":1}])"));
}

const std::string kDenied = "not authorized";

// AttachExpression builds its file name while running, and main.REKEY mixes a schema prefix with
// capitals, so matching on plain text is not enough. VACUUM INTO fails with SQLite's general text
// for an authorization error, and load_extension as a function that is not there at all.
INSTANTIATE_TEST_SUITE_P(
    Statements, DbRefused,
    ::testing::Values(
        RefusedCase{"Attach", "db_exec", "ATTACH DATABASE '@/other.db' AS other", kDenied},
        RefusedCase{"AttachInside", "db_exec", "ATTACH DATABASE 'other.db' AS other", kDenied},
        RefusedCase{"AttachWithKey", "db_exec", "ATTACH '@/o.db' AS o KEY ''", kDenied},
        RefusedCase{"AttachScratch", "db_exec_batch", "ATTACH '' AS scratch;", kDenied},
        RefusedCase{"AttachMemory", "db_exec", "ATTACH ':memory:' AS m", kDenied},
        RefusedCase{"AttachExpression", "db_exec", "ATTACH '@' || '/o.db' AS o", kDenied},
        RefusedCase{"AttachInTransaction", "db_transaction", "ATTACH '@/o.db' AS o", kDenied},
        RefusedCase{"Detach", "db_exec", "DETACH DATABASE temp", kDenied},
        RefusedCase{"Export", "db_query", "SELECT sqlcipher_export('main')",
                    "not authorized to use function: sqlcipher_export"},
        RefusedCase{"LoadExtension", "db_query", "SELECT load_extension('@/x.so')",
                    "no such function: load_extension"},
        RefusedCase{"Rekey", "db_exec", "PRAGMA rekey = 'other'", kDenied},
        RefusedCase{"SchemaRekey", "db_exec_batch", "PRAGMA main.REKEY = 'other';", kDenied},
        RefusedCase{"Key", "db_exec", "PRAGMA key = 'other'", kDenied},
        RefusedCase{"HexRekey", "db_exec", "PRAGMA hexrekey = '00'", kDenied},
        RefusedCase{"CipherLog", "db_query", "PRAGMA cipher_log = '@/log.txt'", kDenied},
        RefusedCase{"CipherProfile", "db_query", "PRAGMA cipher_profile = '@/profile.txt'",
                    kDenied},
        RefusedCase{"CipherSettings", "db_exec", "PRAGMA cipher_page_size = 8192", kDenied},
        RefusedCase{"TempFolder", "db_exec", "PRAGMA temp_store_directory = '@'", kDenied},
        RefusedCase{"VacuumInto", "db_exec", "VACUUM INTO '@/copy.db'", "authorization denied"},
        RefusedCase{"VacuumIntoInside", "db_exec", "VACUUM INTO 'copy.db'",
                    "authorization denied"}),
    [](const auto& info) { return std::string(info.param.name); });

class DbAllowed : public DbFixture {};

TEST_F(DbAllowed, VacuumAndOrdinaryPragmasStillWork) {
  const std::string path = pathOf("corvanta.db");
  ok("db_open", openArgs(path));
  // Inserting and deleting a blob of 5000 bytes leaves free pages, so VACUUM has something to
  // rebuild.
  ok("db_exec_batch",
     {{"path", path},
      {"sql", "CREATE TABLE t(v); INSERT INTO t VALUES (randomblob(5000)); DELETE FROM t;"}});
  // SQLite carries out VACUUM by attaching a temporary database of its own, so a ban on ATTACH
  // must still let this one pass.
  ok("db_exec", stmt(path, "VACUUM"));
  ok("db_exec", stmt(path, "PRAGMA user_version = 7"));
  EXPECT_EQ(ok("db_query", stmt(path, "PRAGMA user_version")),
            Json::parse(R"([{"user_version":7}])"));
  EXPECT_EQ(ok("db_query", stmt(path, "PRAGMA cipher_version")).size(), 1u);
  // FTS5 makes its own helper tables on the same connection, and the guard must allow those too.
  ok("db_exec", stmt(path, "CREATE VIRTUAL TABLE f USING fts5(body)"));
  ok("db_exec", stmt(path, "INSERT INTO f VALUES ('hello encrypted world')"));
  EXPECT_EQ(ok("db_query", stmt(path, "SELECT body FROM f WHERE f MATCH 'encrypted'")).size(), 1u);
  ok("db_close", {{"path", path}});
  // VACUUM rewrote the file; it is still encrypted.
  RawDatabase plain(path);
  EXPECT_EQ(plain.run("SELECT count(*) FROM sqlite_master"), "file is not a database");
}

TEST_F(DbAllowed, TheKeyAppearsInNoAnswerAndNoTraceLine) {
  const std::string digits = "5ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2";
  ASSERT_EQ(digits.size(), 64u);
  const std::string key = "x'" + digits + "'";
  const std::string path = pathOf("corvanta.db");
  std::string answers;
  auto note = [&](const shell::Answer& answer) {
    answers += answer.ok() ? answer.value().dump() : answer.error();
    answers += "\n";
  };

  ::testing::internal::CaptureStderr();
  note(call("db_open", openArgs(path, key)));
  note(call("db_exec", stmt(path, "CREATE TABLE t(v)")));
  note(call("db_exec", stmt(path, "BEGIN ; PRAGMA key = \"" + key + "\"")));
  note(call("db_exec", stmt(path, "ROLLBACK; SELECT " + key)));
  note(call("db_exec", stmt(path, "PRAGMA rekey = \"" + key + "\"")));
  note(call("db_exec", stmt(path, "SELECT " + key + " garbage")));
  note(call("db_close", {{"path", path}}));
  note(call("db_open", openArgs(path, kOtherKey)));
  // A valid literal has 67 characters; the first 66 lack the closing quote, so this is the
  // malformed-key path.
  note(call("db_open", openArgs(path, key.substr(0, 66))));
  note(call("db_open", {{"path", path}}));
  const std::string trace = ::testing::internal::GetCapturedStderr();

  // Guards the searches below, which would pass on an empty trace.
  EXPECT_NE(trace.find("[sqlite]"), std::string::npos) << "the statements were traced";
  // Sixteen-digit pieces catch a key that is shortened or cut rather than printed whole.
  for (const std::string& piece : {digits, digits.substr(0, 16), digits.substr(40, 16)}) {
    EXPECT_EQ(trace.find(piece), std::string::npos) << trace;
    EXPECT_EQ(answers.find(piece), std::string::npos) << answers;
  }
}

}  // namespace
}  // namespace corvanta::testing
