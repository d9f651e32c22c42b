import type { Migration } from "./migration";

export default {
  version: 33,
  sql: `
    CREATE TABLE account_notification_rule_history (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      account_id TEXT NOT NULL,
      change_kind TEXT NOT NULL CHECK (change_kind IN ('set', 'clear')),
      rule_json TEXT,
      source_device_id TEXT,
      source_device_label TEXT,
      written_at_ms INTEGER NOT NULL
    );
    CREATE INDEX idx_account_notification_rule_history_account
      ON account_notification_rule_history(account_id, written_at_ms DESC);
  `,
} satisfies Migration;
