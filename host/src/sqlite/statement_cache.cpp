/*
 * Lends prepared statements out by SQL text: prepare takes a match out of the list and index or
 * compiles a new one, and the borrower's destructor resets it and gives it back. While lent, a
 * statement is in neither container, so the same text borrowed twice at once gets two statements.
 */
#include "statement_cache.h"

#include "db_error.h"

namespace corvanta::sqlite {

CachedStatement::~CachedStatement() {
  // A moved-from object holds no statement and gives nothing back.
  if (!statement_) return;
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
  if (owner_) owner_->giveBack(std::move(sql_), std::move(statement_));
}

CachedStatement StatementCache::prepare(const std::string& sql) {
  if (auto found = index_.find(sql); found != index_.end()) {
    StatementHandle statement = std::move(found->second->second);
    lru_.erase(found->second);
    index_.erase(found);
    return CachedStatement(this, sql, std::move(statement));
  }
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  StatementHandle statement(raw);
  if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
  // Text with no statement has nothing to keep.
  StatementCache* owner = statement ? this : nullptr;
  return CachedStatement(owner, sql, std::move(statement));
}

void StatementCache::giveBack(std::string sql, StatementHandle statement) {
  if (index_.count(sql)) return;  // a twin came back first; this one is dropped
  lru_.emplace_front(sql, std::move(statement));
  index_.emplace(std::move(sql), lru_.begin());
  if (lru_.size() > kCapacity) {
    // The index goes first, as its key is read from the list node about to be removed.
    index_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

void StatementCache::clear() {
  index_.clear();
  lru_.clear();
}

}  // namespace corvanta::sqlite
