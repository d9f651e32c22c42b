import type { Migration } from "./migration";

export default {
  version: 38,
  sql: `
    CREATE TABLE scheduled_reminders (
      account_id TEXT NOT NULL,
      event_id TEXT NOT NULL,
      fire_at_ms INTEGER NOT NULL,
      native_id TEXT NOT NULL,
      payload_hash TEXT NOT NULL,
      scheduled_at_ms INTEGER NOT NULL,
      PRIMARY KEY (account_id, event_id)
    );
    CREATE INDEX scheduled_reminders_fire_at_idx ON scheduled_reminders(fire_at_ms);

    CREATE INDEX events_start_at_active_idx ON events(account_id, start_at) WHERE status != 'cancelled';
  `,
} satisfies Migration;
