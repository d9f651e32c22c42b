#pragma once

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace corvanta::sqlite {

using Json = nlohmann::json;

// The key of the compact form of a byte parameter: {"__bytes": "<base64>"}.
inline constexpr const char* kBytesTag = "__bytes";

// Binds one JSON value to placeholder `index` (1-based):
//   null -> NULL, true/false -> 1/0, integers in the signed 64-bit range ->
//   INTEGER, larger non-negative integers -> TEXT of their decimal digits,
//   other numbers -> REAL, strings -> TEXT, arrays -> BLOB of the
//   non-negative integer elements modulo 256 (anything else skipped),
//   an object whose one key is kBytesTag, holding standard base64 text -> BLOB
//   of the decoded bytes (text that is not base64 throws DbError), other
//   objects -> TEXT of their compact JSON.
// Returns SQLite's result code.
int bindJsonValue(sqlite3_stmt* statement, int index, const Json& value);

// Binds `params` to the statement's placeholders in order. The count must
// match; throws DbError("Wrong number of parameters ...") or SQLite's text.
void bindParameters(sqlite3* db, sqlite3_stmt* statement, const std::vector<Json>& params);

// How a BLOB column reads back: an array of byte numbers, or the compact
// form the page's driver also writes, {"__bytes": "<base64>"}.
enum class BytesForm { Numbers, Tagged };

// The value of result column `column` of the current row:
//   NULL -> null, INTEGER -> integer, REAL -> number (non-finite -> null),
//   TEXT -> string (invalid UTF-8 -> ""), BLOB -> `form`.
Json columnToJson(sqlite3_stmt* statement, int column, BytesForm form = BytesForm::Numbers);

}  // namespace corvanta::sqlite
