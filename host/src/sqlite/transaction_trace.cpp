/*
 * Recognises statements that open or end a transaction, and writes trace lines to standard error
 * with the connection's autocommit state. The three trace functions differ only in wording and
 * share traceLine, which passes the SQL through traceableText first.
 */
#include "transaction_trace.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace corvanta::sqlite {

namespace {

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  // Taken as unsigned char because tolower is undefined for other negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

const char* flag(bool value) { return value ? "true" : "false"; }

// One write per line: statements on different databases run side by side, so
// their traces would otherwise split each other mid-line.
void traceLine(std::string_view sql, std::string_view rest) {
  std::string line = "[sqlite] " + traceableText(sql);
  line += rest;
  line += '\n';
  std::cerr << line << std::flush;
}

}  // namespace

bool isTransactionControl(std::string_view sql) {
  const std::string lower = lowerAscii(sql);
  if (lower == "begin" || lower == "commit" || lower == "rollback") return true;
  // The bare words above match in any case, these prefixes as written: "BEGIN IMMEDIATE" passes by
  // its first six characters.
  for (std::string_view prefix : {"BEGIN ", "begin ", "COMMIT;", "ROLLBACK;"})
    if (sql.substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::string traceableText(std::string_view sql) {
  const std::string lower = lowerAscii(sql);
  // Searched in the lowered text, so X' counts as well. The test is wide: a PRIMARY KEY clause or
  // a blob literal is enough to withhold the whole statement.
  if (lower.find("key") != std::string::npos || lower.find("x'") != std::string::npos)
    return "<statement withheld: it may carry key material>";
  return std::string(sql);
}

void traceBefore(std::string_view sql, bool autocommit) {
  traceLine(sql, std::string(" (autocommit_before=") + flag(autocommit) + ")");
}

void traceSucceeded(std::string_view sql, bool autocommit) {
  traceLine(sql, std::string(" OK autocommit_after=") + flag(autocommit));
}

void traceFailed(std::string_view sql, bool autocommit, std::string_view error) {
  traceLine(sql, std::string(" FAILED autocommit_now=") + flag(autocommit) +
                     " err=" + std::string(error));
}

}  // namespace corvanta::sqlite
