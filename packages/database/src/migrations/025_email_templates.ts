import type { Migration } from "./migration";

export default {
  version: 25,
  sql: `
    CREATE TABLE email_templates (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      subject TEXT NOT NULL DEFAULT '',
      body_html TEXT NOT NULL DEFAULT '',
      body_text TEXT NOT NULL DEFAULT '',
      shortcut TEXT,
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX idx_email_templates_name ON email_templates(name COLLATE NOCASE);
  `,
} satisfies Migration;
