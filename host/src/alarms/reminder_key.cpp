/*
 * Turns the page's number times into whole milliseconds and a reminder's identity into its key.
 */
#include "reminder_key.h"

#include <cmath>
#include <limits>

namespace corvanta::alarms {

namespace {

std::string encodedPart(const std::string& text) {
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    // Account "a-b" with event "c" gives "a%2Db-c", but "a" with "b-c" gives "a-b%2Dc". Encoding
    // "%" keeps a literal "%2D" distinct.
    if (c == '%')
      encoded += "%25";
    else if (c == '-')
      encoded += "%2D";
    else
      encoded += c;
  }
  return encoded;
}

}  // namespace

std::uint64_t reminderTime(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  // 2^64: the first double beyond the unsigned range.
  constexpr double limit = 18446744073709551616.0;
  // Converting a double outside the integer's range is undefined, so it is caught first.
  if (value >= limit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::string reminderKey(const ReminderIdentity& identity) {
  return "corvanta-event-" + encodedPart(identity.accountId) + "-" + encodedPart(identity.eventId) +
         "-" + std::to_string(identity.occurrenceStartMs) + "-" + encodedPart(identity.reminderKey);
}

}  // namespace corvanta::alarms
