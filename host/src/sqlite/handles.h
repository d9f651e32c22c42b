#pragma once

#include <sqlite3.h>

#include <memory>

namespace corvanta::sqlite {

// Owning handles for the SQLite C objects, so every exit path releases them.
struct CloseDatabase {
  // close_v2 defers the close until outstanding statements are finalised
  // instead of failing with SQLITE_BUSY.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
struct CloseBlob {
  void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};

using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
using BlobHandle = std::unique_ptr<sqlite3_blob, CloseBlob>;

}  // namespace corvanta::sqlite
