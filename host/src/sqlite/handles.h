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

using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

}  // namespace corvanta::sqlite
