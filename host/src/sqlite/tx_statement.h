#pragma once

#include "shell/args.h"

#include <string>
#include <vector>

namespace corvanta::sqlite {

// One statement of a host-side transaction: "kind" ("query" or anything
// else for an execution), "sql" and "params".
struct TxStatement {
  std::string kind;
  std::string sql;
  std::vector<shell::Json> params;
};

using TxStatements = std::vector<TxStatement>;

// Reads {"kind", "sql", "params"} (all required) or [kind, sql, params].
// Throws shell::ArgumentTypeError.
TxStatement readTxStatement(const shell::Json& value);

}  // namespace corvanta::sqlite

namespace corvanta::shell {

template <>
struct ArgumentReader<sqlite::TxStatements> {
  static sqlite::TxStatements read(const Json& value, const ArgumentContext&) {
    if (!value.is_array()) throwInvalidType(value, "a sequence");
    sqlite::TxStatements statements;
    statements.reserve(value.size());
    for (const Json& element : value) statements.push_back(sqlite::readTxStatement(element));
    return statements;
  }
};

}  // namespace corvanta::shell
