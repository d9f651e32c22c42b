// Replays a statement log recorded by a page benchmark, in-process on the
// same SQLCipher build with the host's connection settings and page cipher, and times the
// statements marked "timed": the figure beside which the page's run through
// the host is compared. Usage: bench_statement_replay <log.jsonl> <db path>.
// Each log line: {"kind":"exec"|"query"|"batch","sql":...,"params":[...],"timed":bool}.
// Prints one JSON line {"statements":n,"seconds":s}.
#include <sqlite3.h>

#include "sqlite/page_cipher.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using Json = nlohmann::json;

[[noreturn]] void die(const std::string& what, sqlite3* db) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

void bind(sqlite3_stmt* statement, int index, const Json& value) {
  if (value.is_null()) {
    sqlite3_bind_null(statement, index);
  } else if (value.is_boolean()) {
    sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0);
  } else if (value.is_number_integer()) {
    sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    sqlite3_bind_double(statement, index, value.get<double>());
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  } else if (value.is_array()) {
    std::string bytes;
    for (const Json& element : value) bytes.push_back(static_cast<char>(element.get<int>() & 0xff));
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  } else {
    const std::string text = value.dump();
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
}

// Prepared once per text, as the host's statement cache does.
class Statements {
 public:
  explicit Statements(sqlite3* db) : db_(db) {}
  ~Statements() {
    for (auto& [sql, statement] : cache_) sqlite3_finalize(statement);
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    auto found = cache_.find(sql);
    if (found != cache_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      die("prepare " + sql, db_);
    cache_.emplace(sql, statement);
    return statement;
  }

 private:
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> cache_;
};

void run(sqlite3* db, Statements& statements, const Json& entry) {
  const auto& sql = entry.at("sql").get_ref<const std::string&>();
  if (entry.at("kind") == "batch") {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) die("batch", db);
    return;
  }
  sqlite3_stmt* statement = statements.prepare(sql);
  if (!statement) return;
  const Json& params = entry.at("params");
  for (std::size_t i = 0; i < params.size(); ++i)
    bind(statement, static_cast<int>(i + 1), params[i]);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    // Read each column, as the host does to build its answer.
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      sqlite3_column_value(statement, column);
    }
  }
  if (rc != SQLITE_DONE) die("step " + sql, db);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <log.jsonl> <db path>\n", argv[0]);
    return 2;
  }
  std::filesystem::remove(argv[2]);
  corvanta::sqlite::installPageCipher();
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[2], &db) != SQLITE_OK) die("open", db);
  const std::string key = "x'" + std::string(64, 'a') + "'";
  if (sqlite3_key_v2(db, "main", key.data(), static_cast<int>(key.size())) != SQLITE_OK)
    die("key", db);
  if (sqlite3_exec(
          db,
          "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
          "PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY; PRAGMA wal_autocheckpoint = 0;",
          nullptr, nullptr, nullptr) != SQLITE_OK)
    die("pragmas", db);

  std::ifstream log(argv[1]);
  std::string line;
  int timedStatements = 0;
  std::chrono::steady_clock::duration timed{};
  {
    Statements statements(db);
    bool wasTimed = false;
    while (std::getline(log, line)) {
      const Json entry = Json::parse(line);
      const bool isTimed = entry.value("timed", false);
      // The host copies its log back into the file on a thread of its own,
      // so a timed run starts on a short log, not behind an inline copy.
      if (isTimed && !wasTimed &&
          sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) !=
              SQLITE_OK)
        die("checkpoint", db);
      wasTimed = isTimed;
      const auto start = std::chrono::steady_clock::now();
      run(db, statements, entry);
      if (isTimed) {
        timed += std::chrono::steady_clock::now() - start;
        ++timedStatements;
      }
    }
  }
  sqlite3_close(db);
  std::printf("{\"statements\":%d,\"seconds\":%.6f}\n", timedStatements,
              std::chrono::duration<double>(timed).count());
  return 0;
}
