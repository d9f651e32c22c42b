// The envelope load of the store benchmark done in-process on the same
// SQLCipher build, for the ratio: 20,000 rows in transactions of 500, then
// reads by an indexed column. Prints one JSON line.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Must stay a multiple of kBatch: COMMIT is issued only on the last row of a full batch, so a
// remainder would be left in an open transaction.
constexpr int kRows = 20000;
constexpr int kBatch = 500;
constexpr int kReads = 2000;

void check(int code, sqlite3* db, const char* what) {
  // Step results pass through here too, so "row" and "done" count as success beside "ok".
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const auto path = std::filesystem::temp_directory_path() / "corvanta-bench-inprocess.db";
  // A file left by an earlier run would make CREATE TABLE fail; removing a file that does not
  // exist is no error.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  // SQLCipher takes 64 hex digits in this x'...' form as the raw key and skips passphrase
  // derivation, which keeps that cost out of the run.
  const std::string key = "x'" + std::string(64, 'a') + "'";
  // The key has to be set before the first statement touches the database.
  check(sqlite3_key_v2(db, "main", key.data(), static_cast<int>(key.size())), db, "key");
  check(sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; CREATE TABLE envelopes (id TEXT PRIMARY KEY, "
                     "account_id TEXT, mailbox_id TEXT, subject TEXT, from_address TEXT, "
                     "snippet TEXT, received_at INTEGER); CREATE INDEX envelopes_received ON "
                     "envelopes(account_id, received_at);",
                     nullptr, nullptr, nullptr),
        db, "schema");

  sqlite3_stmt* insert = nullptr;
  check(
      sqlite3_prepare_v2(db, "INSERT INTO envelopes VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr),
      db, "prepare");
  const std::string snippet(180, 's');
  const auto writeStart = std::chrono::steady_clock::now();
  for (int row = 0; row < kRows; ++row) {
    if (row % kBatch == 0) check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    const std::string id = "m-" + std::to_string(row);
    const std::string subject = "Subject of message " + std::to_string(row);
    // The id and subject strings end with each pass, so SQLite copies them; the literals and the
    // snippet outlive the loop and are bound without a copy.
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, "acct-1", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, "INBOX", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, subject.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, "sender@example.org", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, snippet.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 7, 1700000000000LL + row);
    check(sqlite3_step(insert), db, "insert");
    // A statement must be reset before it can be bound and stepped again.
    sqlite3_reset(insert);
    // Commits after rows 499, 999 and so on up to 19999, so the measured time includes all 40
    // commits.
    if (row % kBatch == kBatch - 1)
      check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  }
  const double writeSeconds = secondsSince(writeStart);
  sqlite3_finalize(insert);

  sqlite3_stmt* select = nullptr;
  // The index on account_id and received_at serves the equality, the range and the order, so no
  // separate sort is needed.
  check(sqlite3_prepare_v2(db,
                           "SELECT * FROM envelopes WHERE account_id = ? AND received_at >= ? "
                           "ORDER BY received_at LIMIT 50",
                           -1, &select, nullptr),
        db, "prepare");
  long rowsRead = 0;
  const auto readStart = std::chrono::steady_clock::now();
  for (int read = 0; read < kReads; ++read) {
    sqlite3_bind_text(select, 1, "acct-1", -1, SQLITE_STATIC);
    // The start moves 7 ms per read and the remainder keeps it at 19949 or below. At least 50 rows
    // always follow, so each read fills its limit and the loop counts 100,000 rows.
    sqlite3_bind_int64(select, 2, 1700000000000LL + (read * 7) % (kRows - 50));
    while (sqlite3_step(select) == SQLITE_ROW) ++rowsRead;
    sqlite3_reset(select);
  }
  const double readSeconds = secondsSince(readStart);
  // Statements are finalized before the close, which SQLite refuses while any remain.
  sqlite3_finalize(select);
  sqlite3_close(db);
  std::filesystem::remove(path);
  std::printf("{\"name\":\"in-process\",\"insertRowsPerSecond\":%.0f,\"readRowsPerSecond\":%.0f}\n",
              kRows / writeSeconds, rowsRead / readSeconds);
  return 0;
}
