#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>

namespace corvanta::sqlite {

// Registers on the connection, or answers SQLite's error text:
//
// - docsize_tokens(sz): the number of tokens an FTS5 "_docsize" record holds
//   (its per-column counts summed); NULL for NULL or a truncated record.
// - bm25_for_length(table, tokens, weight...): FTS5's bm25 of the current
//   match, with the document's length in tokens given by the caller instead
//   of looked up in the "_docsize" table. A ranked search that already reads
//   a row per hit can carry the length in it, saving the lookup, which costs
//   more than the rest of the score. A NULL length falls back to the lookup.
std::optional<std::string> registerRankingFunctions(sqlite3* db);

}  // namespace corvanta::sqlite
