#pragma once

#include <cstdint>
#include <string>

namespace corvanta::alarms {

// A reminder time as the page sends it (a JSON number) in epoch
// milliseconds: anything not finite and above zero is 0, fractions are
// dropped and values beyond the unsigned 64-bit range saturate.
std::uint64_t reminderTime(double value);

// The identity of one reminder of one occurrence, as the page names it.
struct ReminderIdentity {
  std::string accountId;
  std::string eventId;
  std::uint64_t occurrenceStartMs = 0;
  std::string reminderKey;
};

// "corvanta-event-<account>-<event>-<occurrence>-<reminder key>". The text
// parts have "%" and "-" percent-encoded, so ids that contain the separator
// cannot make two different reminders share a key.
std::string reminderKey(const ReminderIdentity& identity);

}  // namespace corvanta::alarms
