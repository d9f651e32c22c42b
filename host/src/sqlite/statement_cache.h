#pragma once

#include "handles.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace corvanta::sqlite {

class StatementCache;

// A prepared statement borrowed from the cache. Returning it resets the
// statement and clears its bindings, so a half-read query never keeps its
// read transaction open and no value leaks into the next use.
class CachedStatement {
 public:
  CachedStatement(StatementCache* owner, std::string sql, StatementHandle statement)
      : owner_(owner), sql_(std::move(sql)), statement_(std::move(statement)) {}
  CachedStatement(CachedStatement&&) = default;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();

  // Null when the text held no statement (only white space or comments).
  sqlite3_stmt* get() const { return statement_.get(); }

 private:
  StatementCache* owner_;
  std::string sql_;
  StatementHandle statement_;
};

// Statements of one connection kept prepared by their exact text, so a text
// used again is not parsed again. Least recently used ones are finalised once
// the cache is full.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  explicit StatementCache(sqlite3* db) : db_(db) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // Prepares the first statement of `sql` (the rest of the text is ignored)
  // or takes it from the cache. Throws DbError with SQLite's text.
  CachedStatement prepare(const std::string& sql);

  void clear();

 private:
  friend class CachedStatement;
  void giveBack(std::string sql, StatementHandle statement);

  using Lru = std::list<std::pair<std::string, StatementHandle>>;
  sqlite3* db_;
  Lru lru_;  // most recently used first
  std::unordered_map<std::string, Lru::iterator> index_;
};

}  // namespace corvanta::sqlite
