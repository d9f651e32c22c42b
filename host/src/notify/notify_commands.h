#pragma once

#include "notification_inputs.h"
#include "notifier.h"

namespace corvanta::notify {

// The body shared by `notify_calendar` and the reminder scheduler: shows the
// reminder and reports a refusal on standard error.
void showCalendarNotification(Notifier& notifier, const NotifyCalendarInput& input);

}  // namespace corvanta::notify
