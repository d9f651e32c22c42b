import type { Migration } from "./migration";

export default {
  version: 43,
  sql: `
    ALTER TABLE calendars ADD COLUMN default_reminders_json TEXT;
    ALTER TABLE events ADD COLUMN reminders_json TEXT;

    DROP TABLE scheduled_reminders;
    CREATE TABLE scheduled_reminders (
      account_id TEXT NOT NULL,
      event_id TEXT NOT NULL,
      occurrence_start_ms INTEGER NOT NULL,
      reminder_key TEXT NOT NULL,
      fire_at_ms INTEGER NOT NULL,
      native_id TEXT NOT NULL,
      payload_hash TEXT NOT NULL,
      scheduled_at_ms INTEGER NOT NULL,
      PRIMARY KEY (account_id, event_id, occurrence_start_ms, reminder_key)
    );
    CREATE INDEX scheduled_reminders_fire_at_idx ON scheduled_reminders(fire_at_ms);
    CREATE INDEX scheduled_reminders_event_idx ON scheduled_reminders(account_id, event_id);
  `,
} satisfies Migration;
