import type { ReminderBridge } from "@corvanta/app-shell/startup/eventReminders";

import { invoke } from "../shell/hostBridge";

/** The host's reminder scheduler: its toasts come even while the window is hidden in the tray. */
export const hostReminderBridge: ReminderBridge = {
  schedule: (reminder) => invoke<string>("schedule_event_reminder", { ...reminder }),
  cancel: async ({ accountId, eventId, occurrenceStartMs, reminderKey }) => {
    await invoke("cancel_event_reminder", { accountId, eventId, occurrenceStartMs, reminderKey });
  },
  cancelAll: async () => {
    await invoke("cancel_all_event_reminders");
  },
};
