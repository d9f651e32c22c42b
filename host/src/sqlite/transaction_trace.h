#pragma once

#include <string>
#include <string_view>

namespace corvanta::sqlite {

// Whether a statement text counts as transaction control for the trace: the
// whole text is begin/commit/rollback in any case, or it starts with exactly
// "BEGIN ", "begin ", "COMMIT;" or "ROLLBACK;".
bool isTransactionControl(std::string_view sql);

// "[sqlite] ..." lines on standard error around a transaction-control
// statement, so the order of BEGIN/COMMIT across pages can be followed.
// `autocommit` is whether no transaction is open at that moment.
void traceBefore(std::string_view sql, bool autocommit);
void traceSucceeded(std::string_view sql, bool autocommit);
void traceFailed(std::string_view sql, bool autocommit, std::string_view error);

// The statement as it may appear in a trace line: withheld when it could hold
// key material (a key pragma, an ATTACH ... KEY, a hexadecimal literal).
std::string traceableText(std::string_view sql);

}  // namespace corvanta::sqlite
