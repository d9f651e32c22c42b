#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvanta {

// The runtime log keeps the page's console lines, the sign-in windows'
// progress and the deep-link result in "corvanta-runtime.log" in the data
// directory, one "<unix ms> [tag] message" line each.

// At least this many bytes at opening, or after an append, moves the log to its
// older generation, so the two generations together stay near twice this.
inline constexpr std::uintmax_t kRuntimeLogRotateBytes = 5 * 1024 * 1024;

std::filesystem::path runtime_log_path();
// The older generation: "corvanta-runtime.log.1".
std::filesystem::path runtime_log_rotated_path();

// Writes "[tag] message" to standard error, then appends the timestamped line
// to the log file, opening it on first use. Best-effort: never fails and
// never throws. Safe from any thread.
void append_runtime_log(const std::string& tag, const std::string& message) noexcept;

// Closes the open log file, if any; the next append opens it afresh (and
// checks its size again).
void close_runtime_log() noexcept;

}  // namespace corvanta
