import type { Migration } from "./migration";

export default {
  version: 28,
  sql: `
    CREATE TABLE event_thread_links (
      account_id TEXT NOT NULL,
      event_id TEXT NOT NULL,
      thread_id TEXT NOT NULL,
      source TEXT NOT NULL DEFAULT 'manual',
      source_email_id TEXT,
      created_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, event_id, thread_id)
    );
    CREATE INDEX idx_event_thread_links_thread ON event_thread_links(account_id, thread_id);
    CREATE INDEX idx_event_thread_links_event ON event_thread_links(account_id, event_id);
  `,
} satisfies Migration;
