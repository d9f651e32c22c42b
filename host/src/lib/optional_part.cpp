/*
 * Calls a start-up step and reduces its outcomes, success, a returned error or a thrown exception,
 * to a bool and at most one line on standard error.
 */
#include "optional_part.h"

#include <cstdio>
#include <exception>

namespace corvanta {

namespace {
void report(const std::string& line) {
  const std::string text = line + "\n";
  // Written by length, so a NUL inside a message does not cut the line short.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

bool run_optional_part(const std::string& tag, const std::string& what,
                       const std::function<std::optional<std::string>()>& build) {
  const std::string prefix = "[" + tag + "] ";
  try {
    if (std::optional<std::string> error = build()) {
      report(prefix + "build returned err (continuing without " + what + "): " + *error);
      return false;
    }
    return true;
  } catch (const std::exception& fault) {
    report(prefix + "init panicked (continuing without " + what + "): " + fault.what());
  } catch (...) {
    // Both handlers fall through to the final `return false`.
    report(prefix + "init panicked (continuing without " + what + "): unknown panic");
  }
  return false;
}

}  // namespace corvanta
