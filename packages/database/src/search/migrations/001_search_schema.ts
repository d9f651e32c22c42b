import type { Migration } from "../../migrations/migration";

export default {
  version: 1,
  sql: `
    CREATE TABLE schema_version (
      version INTEGER PRIMARY KEY,
      applied_at INTEGER NOT NULL
    );

    CREATE TABLE message_meta (
      account_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      thread_id TEXT NOT NULL,
      received_at INTEGER NOT NULL,
      is_unread INTEGER NOT NULL,
      is_starred INTEGER NOT NULL,
      has_attachment INTEGER NOT NULL,
      mailbox_roles TEXT NOT NULL,
      fts_subject TEXT NOT NULL DEFAULT '',
      fts_from TEXT NOT NULL DEFAULT '',
      fts_recipients TEXT NOT NULL DEFAULT '',
      fts_filenames TEXT NOT NULL DEFAULT '',
      body_indexed INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (account_id, email_id)
    );
    CREATE INDEX idx_meta_thread ON message_meta(account_id, thread_id);
    CREATE INDEX idx_meta_received ON message_meta(account_id, received_at DESC);
    CREATE INDEX idx_meta_starred ON message_meta(account_id, is_starred) WHERE is_starred = 1;
    CREATE INDEX idx_meta_body ON message_meta(body_indexed) WHERE body_indexed = 0;

    CREATE TABLE message_rowid (
      rowid INTEGER PRIMARY KEY AUTOINCREMENT,
      account_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      UNIQUE (account_id, email_id)
    );

    CREATE VIRTUAL TABLE message_fts USING fts5(
      subject,
      body,
      from_,
      recipients,
      filenames,
      account_tag,
      tokenize = 'unicode61 remove_diacritics 2',
      prefix = '2 3 4'
    );

    CREATE TABLE search_index_state (
      account_id TEXT PRIMARY KEY,
      last_indexed_received_at INTEGER NOT NULL DEFAULT 0,
      last_indexed_email_id TEXT,
      envelopes_pass_complete INTEGER NOT NULL DEFAULT 0,
      bodies_pass_complete INTEGER NOT NULL DEFAULT 0,
      updated_at INTEGER NOT NULL
    );

    CREATE TABLE search_pending_deletions (
      account_id TEXT PRIMARY KEY,
      marked_at INTEGER NOT NULL
    );
  `,
} satisfies Migration;
