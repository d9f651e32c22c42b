#pragma once

#include "connection_guard.h"
#include "handles.h"
#include "statement_cache.h"
#include "values.h"
#include "wal_checkpointer.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::sqlite {

using Json = nlohmann::json;

// One open database file. Every method throws DbError with the text the page
// receives. Not thread-safe by itself: callers hold `lock()` (the handle is
// opened without SQLite's own mutex).
class Connection {
 public:
  // Opens (creating when missing) and, with a key literal, unlocks the file,
  // then applies the connection pragmas and the guard. The key is handed to
  // SQLCipher directly and never becomes part of any SQL text.
  static std::unique_ptr<Connection> open(const std::string& path,
                                          const std::optional<std::string>& keyLiteral);
  // A second connection to a file `open` has opened, for reads that must not
  // wait for the first one's transactions: each read sees what was last
  // committed. It refuses statements that write or control a transaction.
  static std::unique_ptr<Connection> openReader(const std::string& path,
                                                const std::optional<std::string>& keyLiteral);

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::mutex& lock() { return lock_; }
  bool autocommit() const;

  // Runs the first statement of `sql`, which must produce no rows, and
  // answers {"rows_affected", "last_insert_rowid"}. Transaction control is
  // traced on standard error.
  Json executeLogged(const std::string& sql, const std::vector<Json>& params);

  // Runs the first statement of `sql` and answers its rows as objects, BLOB
  // values in `bytes` form.
  Json queryRows(const std::string& sql, const std::vector<Json>& params,
                 BytesForm bytes = BytesForm::Numbers);

  // Runs the first statement of `sql` and answers the first column of its
  // first row when that is a BLOB; none when there is no row or no BLOB.
  std::optional<QByteArray> queryFirstBlob(const std::string& sql, const std::vector<Json>& params);

  // Writes `bytes` at `offset` into the BLOB that `column` of row `rowid` of
  // `table` (in the main database) already holds at its full size, with
  // SQLite's incremental BLOB I/O. Only inside a transaction, so the slices
  // of a value commit together with its row or not at all; a slice reaching
  // past the BLOB's end, a missing row or a value that is no BLOB is refused.
  void writeBlobSlice(const std::string& table, const std::string& column, sqlite3_int64 rowid,
                      std::uint64_t offset, const QByteArray& bytes);

  // Runs every statement of `sql` in turn with no parameters; rows are
  // discarded and the first failure stops the batch.
  void executeBatch(const std::string& sql);

  // Runs one fixed control statement (BEGIN DEFERRED, COMMIT, ROLLBACK).
  void executeControl(const char* sql);

  // Rolls back an open transaction, if any, ignoring failures.
  void rollbackQuietly();

 private:
  Connection(DatabaseHandle db, bool readsOnly);
  // Throws unless a reader may run `statement` (see openReader).
  void checkReadOnly(sqlite3_stmt* statement) const;
  // On a reader, rolls back and refuses a statement that opened a transaction.
  void endReaderTransaction();
  Json executeStatement(const std::string& sql, const std::vector<Json>& params);
  [[noreturn]] void fail() const;

  // The BLOB the last slice went into, kept open for the next slice of the
  // same value: a fresh handle walks the value's page chain from its start,
  // reading every page before the slice again (for 25 MB in slices of 1 MB,
  // some 80,000 page reads instead of 6,400). Closed before any other
  // statement runs, since one could change the row or end the transaction.
  struct OpenBlob {
    std::string table;
    std::string column;
    sqlite3_int64 rowid;
    BlobHandle handle;
  };
  sqlite3_blob* blobFor(const std::string& table, const std::string& column, sqlite3_int64 rowid);
  void closeOpenBlob() { openBlob_.reset(); }

  // Declared in this order so the cache's statements are finalised before
  // the handle closes.
  DatabaseHandle db_;
  // Before the other members, so it stops after them and before the handle closes.
  std::unique_ptr<WalCheckpointer> checkpointer_;
  StatementCache statements_;
  ConnectionGuard guard_;
  std::mutex lock_;
  const bool readsOnly_;
  // Last, so it is closed before everything above.
  std::optional<OpenBlob> openBlob_;
};

}  // namespace corvanta::sqlite
