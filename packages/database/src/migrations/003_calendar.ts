import type { Migration } from "./migration";

export default {
  version: 3,
  sql: `
    CREATE TABLE calendars (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      id TEXT NOT NULL,
      summary TEXT NOT NULL,
      description TEXT,
      color TEXT NOT NULL,
      access_role TEXT NOT NULL CHECK (access_role IN ('owner', 'writer', 'reader', 'freeBusyReader')),
      is_primary INTEGER NOT NULL DEFAULT 0,
      time_zone TEXT NOT NULL,
      sync_token TEXT,
      last_synced_at INTEGER,
      PRIMARY KEY (account_id, id)
    );
    CREATE INDEX idx_calendars_account ON calendars(account_id);

    CREATE TABLE events (
      account_id TEXT NOT NULL,
      calendar_id TEXT NOT NULL,
      id TEXT NOT NULL,
      summary TEXT NOT NULL,
      description TEXT,
      location TEXT,
      start_at INTEGER NOT NULL,
      end_at INTEGER NOT NULL,
      is_all_day INTEGER NOT NULL DEFAULT 0,
      time_zone TEXT NOT NULL,
      recurrence_rule TEXT,
      recurring_event_id TEXT,
      status TEXT NOT NULL CHECK (status IN ('confirmed', 'tentative', 'cancelled')),
      visibility TEXT NOT NULL DEFAULT 'default',
      organizer_email TEXT,
      organizer_name TEXT,
      conferencing TEXT,
      etag TEXT NOT NULL,
      updated_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, id),
      FOREIGN KEY (account_id, calendar_id) REFERENCES calendars(account_id, id) ON DELETE CASCADE
    );
    CREATE INDEX idx_events_range ON events(account_id, start_at, end_at);
    CREATE INDEX idx_events_calendar ON events(account_id, calendar_id, start_at);
    CREATE INDEX idx_events_recurring_master ON events(account_id, recurring_event_id)
      WHERE recurring_event_id IS NOT NULL;

    CREATE TABLE event_attendees (
      account_id TEXT NOT NULL,
      event_id TEXT NOT NULL,
      email TEXT NOT NULL,
      display_name TEXT,
      response_status TEXT NOT NULL
        CHECK (response_status IN ('accepted', 'declined', 'tentative', 'needsAction')),
      is_organizer INTEGER NOT NULL DEFAULT 0,
      is_optional INTEGER NOT NULL DEFAULT 0,
      is_resource INTEGER NOT NULL DEFAULT 0,
      is_self INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (account_id, event_id, email),
      FOREIGN KEY (account_id, event_id) REFERENCES events(account_id, id) ON DELETE CASCADE
    );
    CREATE INDEX idx_event_attendees_event ON event_attendees(account_id, event_id);
  `,
} satisfies Migration;
