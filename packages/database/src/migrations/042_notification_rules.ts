import type { Migration } from "./migration";

export default {
  version: 42,
  sql: `
    CREATE TABLE notification_rules (
      account_id TEXT NOT NULL PRIMARY KEY,
      template_id TEXT NOT NULL,
      tone_id TEXT NOT NULL,
      custom_schedule_json TEXT,
      custom_tone_json TEXT,
      accent_color TEXT,
      updated_at_ms INTEGER NOT NULL
    );

    CREATE TABLE notification_rules_meta (
      id TEXT NOT NULL PRIMARY KEY DEFAULT 'meta' CHECK (id = 'meta'),
      sleep_dismissed_at_ms INTEGER
    );
    INSERT INTO notification_rules_meta (id, sleep_dismissed_at_ms) VALUES ('meta', NULL);
  `,
} satisfies Migration;
