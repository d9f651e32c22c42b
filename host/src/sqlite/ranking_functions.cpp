/*
 * Adds two SQL functions to a connection: one sums the token counts packed in an FTS5 size record,
 * the other scores the current match with a length its caller supplies. registerRankingFunctions
 * installs both, using fts5Of to reach FTS5's extension interface for the second. While a query
 * runs, bm25ForLength gets from queryStatistics the figures gathered at the first row and kept as
 * FTS5 auxiliary data, then adds up one term per phrase. The frequency buffer among those figures
 * is scratch space, so it is cleared for each row.
 */
#include "ranking_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvanta::sqlite {

namespace {

// SQLite's variable-length integer: big-endian groups of seven bits, the
// high bit marking a further byte, the ninth byte carrying eight bits.
// Answers the bytes read, 0 when the record ends inside the number.
int readVarint(const std::uint8_t* bytes, int size, std::uint64_t& value) {
  // The bytes 81 00 read as 128: the first gives 1 and marks a further byte, the second shifts
  // that to 128 and ends the number, so the answer is 2 bytes read.
  value = 0;
  for (int i = 0; i < size && i < 9; ++i) {
    if (i == 8) {
      value = (value << 8) | bytes[i];
      return 9;
    }
    value = (value << 7) | (bytes[i] & 0x7f);
    if ((bytes[i] & 0x80) == 0) return i + 1;
  }
  return 0;
}

void docsizeTokens(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(args[0]));
  const int size = sqlite3_value_bytes(args[0]);
  std::uint64_t total = 0;
  // An empty record never enters the loop and gives 0. The bytes 05 81 00 hold the counts 5 and
  // 128, for a total of 133.
  for (int at = 0; at < size;) {
    std::uint64_t count = 0;
    const int read = readVarint(bytes + at, size - at, count);
    if (read == 0) return sqlite3_result_null(context);
    total += count;
    at += read;
  }
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(total));
}

// What one query's scores share: the mean document length and each
// phrase's inverse document frequency, computed at its first row.
struct QueryStatistics {
  double averageLength = 0;
  std::vector<double> inverseFrequency;
  std::vector<double> frequency;  // per phrase, for the current row
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* rows) {
  ++*static_cast<sqlite3_int64*>(rows);
  return SQLITE_OK;
}

// The same statistics as FTS5's own bm25, so the two scores agree.
int queryStatistics(const Fts5ExtensionApi* api, Fts5Context* fts, QueryStatistics*& out) {
  // The 0 leaves the pointer registered with FTS5, so later rows of the query find the same
  // statistics.
  out = static_cast<QueryStatistics*>(api->xGetAuxdata(fts, 0));
  if (out) return SQLITE_OK;
  auto statistics = std::make_unique<QueryStatistics>();
  sqlite3_int64 rows = 0;
  sqlite3_int64 tokens = 0;
  int rc = api->xRowCount(fts, &rows);
  // Column -1 asks for the total over all columns; 1000 tokens in 50 rows make an average length
  // of 20.
  if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
  if (rc != SQLITE_OK) return rc;
  statistics->averageLength = static_cast<double>(tokens) / static_cast<double>(rows);
  const int phrases = api->xPhraseCount(fts);
  for (int phrase = 0; phrase < phrases; ++phrase) {
    sqlite3_int64 hits = 0;
    // countRow runs once for each row holding the phrase. With 10 rows and 2 hits the weight is
    // ln(8.5 / 2.5), about 1.22; with 6 hits ln(4.5 / 6.5) is below 0 and is replaced by 0.000001.
    rc = api->xQueryPhrase(fts, phrase, &hits, countRow);
    if (rc != SQLITE_OK) return rc;
    // A phrase in more than half of the rows would get a negative weight.
    const double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
    statistics->inverseFrequency.push_back(idf <= 0.0 ? 1e-6 : idf);
  }
  statistics->frequency.resize(phrases);
  rc = api->xSetAuxdata(fts, statistics.get(),
                        [](void* p) { delete static_cast<QueryStatistics*>(p); });
  if (rc != SQLITE_OK) return rc;
  out = statistics.release();
  return SQLITE_OK;
}

void bm25ForLength(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context,
                   int argumentCount, sqlite3_value** args) {
  constexpr double k1 = 1.2;
  constexpr double b = 0.75;
  if (argumentCount < 1) return sqlite3_result_error(context, "bm25_for_length: no length", -1);
  QueryStatistics* statistics = nullptr;
  int rc = queryStatistics(api, fts, statistics);
  int instances = 0;
  if (rc == SQLITE_OK) rc = api->xInstCount(fts, &instances);
  if (rc != SQLITE_OK) return sqlite3_result_error_code(context, rc);

  std::vector<double>& frequency = statistics->frequency;
  std::fill(frequency.begin(), frequency.end(), 0.0);
  // The weights follow the length argument, so column 0 has its weight in args[1]. With a single
  // weight of 10, a hit in column 0 adds 10 and a hit in a later column adds 1.
  const int weights = argumentCount - 1;
  for (int i = 0; i < instances; ++i) {
    int phrase = 0;
    int column = 0;
    int offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    if (rc != SQLITE_OK) return sqlite3_result_error_code(context, rc);
    frequency[phrase] += weights > column ? sqlite3_value_double(args[1 + column]) : 1.0;
  }

  double length = 0;
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
    int tokens = 0;
    rc = api->xColumnSize(fts, -1, &tokens);
    if (rc != SQLITE_OK) return sqlite3_result_error_code(context, rc);
    length = tokens;
  } else {
    length = sqlite3_value_double(args[0]);
  }

  double score = 0;
  for (std::size_t phrase = 0; phrase < frequency.size(); ++phrase) {
    const double f = frequency[phrase];
    // At average length a phrase with f = 1 gets the factor 2.2 / 2.2, so its full inverse
    // frequency counts; at twice the average the divisor grows to 3.1 and the factor drops to
    // about 0.71.
    score += statistics->inverseFrequency[phrase] *
             ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * length / statistics->averageLength)));
  }
  // Negated so that a better match has the smaller number and ascending order puts it first.
  sqlite3_result_double(context, -1.0 * score);
}

fts5_api* fts5Of(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
    return nullptr;
  // fts5() writes the interface's address through this pointer when the statement steps. It
  // accepts the pointer only under this type name; otherwise `api` stays null.
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  return api;
}

}  // namespace

std::optional<std::string> registerRankingFunctions(sqlite3* db) {
  if (sqlite3_create_function(db, "docsize_tokens", 1,
                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                              docsizeTokens, nullptr, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db);
  fts5_api* fts5 = fts5Of(db);
  if (!fts5) return "FTS5 is not available";
  if (fts5->xCreateFunction(fts5, "bm25_for_length", nullptr, bm25ForLength, nullptr) != SQLITE_OK)
    return "bm25_for_length could not be registered";
  return std::nullopt;
}

}  // namespace corvanta::sqlite
