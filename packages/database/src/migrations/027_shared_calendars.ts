import type { Migration } from "./migration";

export default {
  version: 27,
  sql: `
    CREATE TABLE shared_calendars (
      id TEXT PRIMARY KEY,
      owner_user_id TEXT NOT NULL,
      meta_ciphertext TEXT NOT NULL,
      cek_version INTEGER NOT NULL DEFAULT 1,
      etag TEXT,
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX idx_shared_calendars_owner ON shared_calendars(owner_user_id);

    CREATE TABLE shared_calendar_events (
      calendar_id TEXT NOT NULL REFERENCES shared_calendars(id) ON DELETE CASCADE,
      id TEXT NOT NULL,
      ciphertext TEXT NOT NULL,
      cek_version INTEGER NOT NULL,
      start_at INTEGER NOT NULL,
      end_at INTEGER NOT NULL,
      etag TEXT,
      updated_at INTEGER NOT NULL,
      PRIMARY KEY (calendar_id, id)
    );
    CREATE INDEX idx_shared_calendar_events_range ON shared_calendar_events(calendar_id, start_at, end_at);

    CREATE TABLE shared_calendar_keys (
      calendar_id TEXT NOT NULL REFERENCES shared_calendars(id) ON DELETE CASCADE,
      member_user_id TEXT NOT NULL,
      wrapped_cek TEXT NOT NULL,
      cek_version INTEGER NOT NULL,
      added_at INTEGER NOT NULL,
      PRIMARY KEY (calendar_id, member_user_id, cek_version)
    );
    CREATE INDEX idx_shared_calendar_keys_member ON shared_calendar_keys(member_user_id);
  `,
} satisfies Migration;
