/*
 * Gives the page three commands that schedule one reminder, cancel one, or cancel them all. They
 * only change the registry in the shared alarm state; the change wakes the scheduler, which does
 * the waiting and firing. Scheduling and cancelling build the key from the same four values, so
 * scheduling the same identity again replaces the earlier reminder.
 */
#include "alarm_state.h"
#include "lib/commands.h"
#include "reminder_key.h"

namespace corvanta {

using shell::CommandContext;
using shell::Mode;
using shell::params;

void addAlarmCommands(shell::CommandTable& table) {
  table.add(
      "schedule_event_reminder", Mode::Async,
      params<std::string, std::string, double, std::string, double, std::string, std::string>(
          "accountId", "eventId", "occurrenceStartMs", "reminderKey", "fireAtEpochMs", "title",
          "body"),
      [](CommandContext& context, std::string accountId, std::string eventId,
         double occurrenceStartMs, std::string reminderKey, double fireAtEpochMs, std::string title,
         std::string body) {
        alarms::ReminderEntry entry;
        entry.occurrenceStartMs = alarms::reminderTime(occurrenceStartMs);
        // Built from the strings before they are moved into the entry below; afterwards they would
        // no longer hold their text.
        entry.id = alarms::reminderKey({accountId, eventId, entry.occurrenceStartMs, reminderKey});
        entry.accountId = std::move(accountId);
        entry.eventId = std::move(eventId);
        entry.reminderKey = std::move(reminderKey);
        entry.fireAtEpochMs = alarms::reminderTime(fireAtEpochMs);
        entry.title = std::move(title);
        entry.body = std::move(body);
        // Copied because the entry is moved into the registry, while the page still gets the key
        // as its answer.
        const std::string key = entry.id;
        context.app.state().get<alarms::AlarmState>().registry().put(std::move(entry));
        return shell::Answer::success(key);
      });
  table.add("cancel_event_reminder", Mode::Async,
            params<std::string, std::string, double, std::string>(
                "accountId", "eventId", "occurrenceStartMs", "reminderKey"),
            [](CommandContext& context, const std::string& accountId, const std::string& eventId,
               double occurrenceStartMs, const std::string& reminderKey) {
              // The time goes through the same conversion as in scheduling, so 1000.7 and 1000
              // find the same reminder. An unknown key removes nothing and still answers success.
              context.app.state().get<alarms::AlarmState>().registry().remove(alarms::reminderKey(
                  {accountId, eventId, alarms::reminderTime(occurrenceStartMs), reminderKey}));
              return shell::Answer::success();
            });
  table.add("cancel_all_event_reminders", Mode::Async, params<>(), [](CommandContext& context) {
    context.app.state().get<alarms::AlarmState>().registry().clear();
    return shell::Answer::success();
  });
}

}  // namespace corvanta
