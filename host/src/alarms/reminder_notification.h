#pragma once

#include "notify/notification_inputs.h"
#include "reminder_registry.h"

#include <cstdint>

namespace corvanta::alarms {

// The calendar notification of a due reminder at wall time `nowMs`. It is
// critical when the reminder is at most five minutes late and at most one
// minute early; one delivered later (after a sleep) is not.
notify::NotifyCalendarInput reminderNotification(const ReminderEntry& entry, std::uint64_t nowMs);

}  // namespace corvanta::alarms
