/*
 * Builds the calendar notification of a reminder and marks it critical only when it is delivered
 * close to its time.
 */
#include "reminder_notification.h"

namespace corvanta::alarms {

notify::NotifyCalendarInput reminderNotification(const ReminderEntry& entry, std::uint64_t nowMs) {
  constexpr std::uint64_t kLateMs = 300'000;
  constexpr std::uint64_t kEarlyMs = 60'000;
  // Stops the unsigned subtraction from wrapping near zero. At nowMs 1,000,000 the critical window
  // runs from 700,000 to 1,060,000.
  const std::uint64_t from = nowMs > kLateMs ? nowMs - kLateMs : 0;
  const bool critical = entry.fireAtEpochMs >= from && entry.fireAtEpochMs <= nowMs + kEarlyMs;
  notify::NotifyCalendarInput input;
  input.title = entry.title;
  input.body = entry.body;
  input.eventThread = entry.id;
  input.data = {{"kind", "calendar"},
                {"accountId", entry.accountId},
                {"eventId", entry.eventId},
                {"occurrenceStartMs", entry.occurrenceStartMs},
                {"reminderKey", entry.reminderKey}};
  input.critical = critical;
  return input;
}

}  // namespace corvanta::alarms
