#include "connection.h"

#include "db_error.h"
#include "page_cipher.h"
#include "ranking_functions.h"
#include "transaction_trace.h"
#include "values.h"

#include <iostream>

namespace corvanta::sqlite {

namespace {

// The writer's page cache is 16 MiB, where SQLite's default is 2 MiB: every
// page it holds is one not read and decrypted again, and a transaction whose
// changed pages outgrow the cache spills them into the log before COMMIT
// (a thousand messages' change with its undo rows, or a blob of megabytes).
constexpr const char* kConnectionPragmas =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = NORMAL;"
    "PRAGMA foreign_keys = ON;"
    "PRAGMA cache_size = -16384;"
    "PRAGMA temp_store = MEMORY;"
    "PRAGMA busy_timeout = 5000;";

// A reader never writes, even through a statement the check below would let by.
constexpr const char* kReaderPragmas =
    "PRAGMA query_only = ON;"
    "PRAGMA temp_store = MEMORY;"
    "PRAGMA busy_timeout = 5000;";

// Runs a batch of fixed statements with sqlite3_exec; answers the error text.
std::optional<std::string> execFixed(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
  std::string text = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return text;
}

// Opens (creating when missing) and, with a key literal, unlocks the file.
DatabaseHandle openKeyed(const std::string& path, const std::optional<std::string>& keyLiteral) {
  // No SQLITE_OPEN_URI: the path is always a plain file name, so query
  // parameters cannot switch on another VFS, a memory database or a key.
  installPageCipher();
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) throw DbError(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));

  if (keyLiteral) {
    if (sqlite3_key_v2(db.get(), "main", keyLiteral->data(),
                       static_cast<int>(keyLiteral->size())) != SQLITE_OK)
      throw DbError(std::string("SQLCipher key setup failed: ") + sqlite3_errmsg(db.get()));
    if (auto error = execFixed(db.get(), "SELECT count(*) FROM sqlite_master"))
      throw DbError("SQLCipher key verification failed: " + *error);
  }
  return db;
}

}  // namespace

Connection::Connection(DatabaseHandle db, bool readsOnly)
    : db_(std::move(db)), statements_(db_.get()), readsOnly_(readsOnly) {}

namespace {

DatabaseHandle openWith(const std::string& path, const std::optional<std::string>& keyLiteral,
                        const char* pragmas) {
  DatabaseHandle db = openKeyed(path, keyLiteral);
  if (auto error = execFixed(db.get(), pragmas)) throw DbError("PRAGMA setup failed: " + *error);
  if (auto error = registerRankingFunctions(db.get()))
    throw DbError("Ranking functions failed: " + *error);
  return db;
}

}  // namespace

std::unique_ptr<Connection> Connection::openReader(const std::string& path,
                                                   const std::optional<std::string>& keyLiteral) {
  std::unique_ptr<Connection> reader(
      new Connection(openWith(path, keyLiteral, kReaderPragmas), true));
  reader->guard_.install(reader->db_.get());
  return reader;
}

std::unique_ptr<Connection> Connection::open(const std::string& path,
                                             const std::optional<std::string>& keyLiteral) {
  std::unique_ptr<Connection> connection(
      new Connection(openWith(path, keyLiteral, kConnectionPragmas), false));
  connection->guard_.install(connection->db_.get());
  try {
    connection->checkpointer_ = std::make_unique<WalCheckpointer>(openKeyed(path, keyLiteral));
    connection->checkpointer_->watch(connection->db_.get());
  } catch (const DbError& error) {
    // The connection still works with SQLite's own checkpoint at commit.
    std::cerr << "[sqlite] no background checkpoint for " << path << ": " << error.what()
              << std::endl;
  }
  return connection;
}

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_.get()) != 0; }

void Connection::fail() const { throw DbError(sqlite3_errmsg(db_.get())); }

void Connection::endReaderTransaction() {
  // BEGIN and SAVEPOINT count as reads to SQLite, but a transaction left open
  // would hold this reader to an old snapshot.
  if (!readsOnly_ || autocommit()) return;
  rollbackQuietly();
  throw DbError("only a read runs on a reader connection");
}

void Connection::checkReadOnly(sqlite3_stmt* statement) const {
  if (readsOnly_ && !sqlite3_stmt_readonly(statement))
    throw DbError("only a read runs on a reader connection");
}

Json Connection::executeStatement(const std::string& sql, const std::vector<Json>& params) {
  closeOpenBlob();
  CachedStatement statement = statements_.prepare(sql);
  sqlite3* db = db_.get();
  if (!statement.get()) {
    if (!params.empty())
      throw DbError("Wrong number of parameters passed to query. Got 1, needed 0");
    return {{"rows_affected", 0}, {"last_insert_rowid", sqlite3_last_insert_rowid(db)}};
  }
  bindParameters(db, statement.get(), params);
  const sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
  int rc;
  {
    ConnectionGuard::Stepping stepping(guard_);
    rc = sqlite3_step(statement.get());
  }
  if (rc == SQLITE_ROW) throw DbError("Execute returned results - did you mean to call query?");
  if (rc != SQLITE_DONE) fail();
  // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so
  // a statement that changed nothing (DDL, a no-op) would report an older one.
  const sqlite3_int64 changed =
      sqlite3_total_changes64(db) == totalBefore ? 0 : sqlite3_changes64(db);
  return {{"rows_affected", static_cast<std::uint64_t>(changed)},
          {"last_insert_rowid", static_cast<std::int64_t>(sqlite3_last_insert_rowid(db))}};
}

Json Connection::executeLogged(const std::string& sql, const std::vector<Json>& params) {
  const bool control = isTransactionControl(sql);
  if (control) traceBefore(sql, autocommit());
  try {
    Json result = executeStatement(sql, params);
    if (control) traceSucceeded(sql, autocommit());
    return result;
  } catch (const DbError& error) {
    if (control) traceFailed(sql, autocommit(), error.what());
    throw;
  }
}

Json Connection::queryRows(const std::string& sql, const std::vector<Json>& params,
                           BytesForm bytes) {
  closeOpenBlob();
  CachedStatement statement = statements_.prepare(sql);
  Json rows = Json::array();
  if (!statement.get()) {
    if (!params.empty())
      throw DbError("Wrong number of parameters passed to query. Got 1, needed 0");
    return rows;
  }
  sqlite3_stmt* raw = statement.get();
  checkReadOnly(raw);
  bindParameters(db_.get(), raw, params);
  ConnectionGuard::Stepping stepping(guard_);
  // Names are read at the first row: a schema change re-prepares the
  // statement inside the step, and "SELECT *" may then have other columns.
  std::vector<std::string> names;
  for (;;) {
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) {
      endReaderTransaction();
      return rows;
    }
    if (rc != SQLITE_ROW) fail();
    const int columns = sqlite3_column_count(raw);
    if (names.empty()) {
      for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(raw, i);
        names.emplace_back(name ? name : "");
      }
    }
    Json row = Json::object();
    // A later column of the same name replaces the earlier one.
    for (int i = 0; i < columns; ++i)
      row[names[static_cast<std::size_t>(i)]] = columnToJson(raw, i, bytes);
    rows.push_back(std::move(row));
  }
}

std::optional<QByteArray> Connection::queryFirstBlob(const std::string& sql,
                                                     const std::vector<Json>& params) {
  closeOpenBlob();
  CachedStatement statement = statements_.prepare(sql);
  if (!statement.get()) {
    if (!params.empty())
      throw DbError("Wrong number of parameters passed to query. Got 1, needed 0");
    return std::nullopt;
  }
  sqlite3_stmt* raw = statement.get();
  bindParameters(db_.get(), raw, params);
  ConnectionGuard::Stepping stepping(guard_);
  const int rc = sqlite3_step(raw);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) fail();
  if (sqlite3_column_count(raw) < 1 || sqlite3_column_type(raw, 0) != SQLITE_BLOB)
    return std::nullopt;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(raw, 0));
  return QByteArray(bytes, sqlite3_column_bytes(raw, 0));
}

void Connection::writeBlobSlice(const std::string& table, const std::string& column,
                                sqlite3_int64 rowid, std::uint64_t offset,
                                const QByteArray& bytes) {
  if (autocommit())
    throw DbError("db_blob_write: a BLOB is written in slices only inside a transaction");
  // SQLite's own tables (the schema among them) are never written in place.
  if (QByteArray::fromStdString(table).toLower().startsWith("sqlite_"))
    throw DbError("db_blob_write: " + table + " is not a table of this store");
  sqlite3_blob* raw = blobFor(table, column, rowid);
  const auto size = static_cast<std::uint64_t>(sqlite3_blob_bytes(raw));
  const auto length = static_cast<std::uint64_t>(bytes.size());
  if (offset > size || length > size - offset)
    throw DbError("db_blob_write: bytes " + std::to_string(offset) + " to " +
                  std::to_string(offset + length) + " lie outside the BLOB of " +
                  std::to_string(size) + " bytes");
  if (length == 0) return;
  if (sqlite3_blob_write(raw, bytes.constData(), static_cast<int>(length),
                         static_cast<int>(offset)) != SQLITE_OK)
    fail();
}

sqlite3_blob* Connection::blobFor(const std::string& table, const std::string& column,
                                  sqlite3_int64 rowid) {
  if (openBlob_ && openBlob_->table == table && openBlob_->column == column &&
      openBlob_->rowid == rowid)
    return openBlob_->handle.get();
  closeOpenBlob();
  sqlite3_blob* raw = nullptr;
  const int opened =
      sqlite3_blob_open(db_.get(), "main", table.c_str(), column.c_str(), rowid, 1, &raw);
  BlobHandle blob(raw);
  if (opened != SQLITE_OK) fail();
  openBlob_ = OpenBlob{table, column, rowid, std::move(blob)};
  return raw;
}

void Connection::executeBatch(const std::string& sql) {
  closeOpenBlob();
  sqlite3* db = db_.get();
  const char* next = sql.c_str();
  const char* end = sql.c_str() + sql.size();
  while (next < end && *next) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &raw, &tail) != SQLITE_OK)
      fail();
    StatementHandle statement(raw);
    next = tail;
    if (!statement) continue;  // white space or a comment
    ConnectionGuard::Stepping stepping(guard_);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail();
  }
}

void Connection::executeControl(const char* sql) {
  closeOpenBlob();
  if (auto error = execFixed(db_.get(), sql)) throw DbError(*error);
}

void Connection::rollbackQuietly() {
  closeOpenBlob();
  if (!autocommit()) execFixed(db_.get(), "ROLLBACK");
}

}  // namespace corvanta::sqlite
