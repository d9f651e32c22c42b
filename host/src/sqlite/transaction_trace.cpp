#include "transaction_trace.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace corvanta::sqlite {

namespace {

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

bool isTransactionControl(std::string_view sql) {
  const std::string lower = lowerAscii(sql);
  if (lower == "begin" || lower == "commit" || lower == "rollback") return true;
  for (std::string_view prefix : {"BEGIN ", "begin ", "COMMIT;", "ROLLBACK;"})
    if (sql.substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::string traceableText(std::string_view sql) {
  const std::string lower = lowerAscii(sql);
  if (lower.find("key") != std::string::npos || lower.find("x'") != std::string::npos)
    return "<statement withheld: it may carry key material>";
  return std::string(sql);
}

void traceBefore(std::string_view sql, bool autocommit) {
  std::cerr << "[sqlite] " << traceableText(sql) << " (autocommit_before=" << flag(autocommit)
            << ")" << std::endl;
}

void traceSucceeded(std::string_view sql, bool autocommit) {
  std::cerr << "[sqlite] " << traceableText(sql) << " OK autocommit_after=" << flag(autocommit)
            << std::endl;
}

void traceFailed(std::string_view sql, bool autocommit, std::string_view error) {
  std::cerr << "[sqlite] " << traceableText(sql) << " FAILED autocommit_now=" << flag(autocommit)
            << " err=" << error << std::endl;
}

}  // namespace corvanta::sqlite
