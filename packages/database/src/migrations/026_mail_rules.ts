import type { Migration } from "./migration";

export default {
  version: 26,
  sql: `
    CREATE TABLE mail_rules (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      priority INTEGER NOT NULL DEFAULT 100,
      enabled INTEGER NOT NULL DEFAULT 1,
      scope_account_id TEXT,
      conditions TEXT NOT NULL,
      actions TEXT NOT NULL,
      home TEXT NOT NULL DEFAULT 'local',
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX idx_mail_rules_enabled ON mail_rules(enabled, priority);
    CREATE INDEX idx_mail_rules_scope ON mail_rules(scope_account_id) WHERE scope_account_id IS NOT NULL;
  `,
} satisfies Migration;
