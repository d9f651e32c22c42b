import type { Migration } from "./migration";

export default {
  version: 1,
  sql: `
    CREATE TABLE schema_version (
      version INTEGER PRIMARY KEY,
      applied_at INTEGER NOT NULL
    );

    CREATE TABLE accounts (
      id TEXT PRIMARY KEY,
      provider TEXT NOT NULL,
      email TEXT NOT NULL,
      display_name TEXT NOT NULL,
      settings_json TEXT NOT NULL DEFAULT '{}',
      identities_json TEXT NOT NULL DEFAULT '[]',
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );

    CREATE TABLE mailboxes (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      id TEXT NOT NULL,
      name TEXT NOT NULL,
      role TEXT,
      parent_id TEXT,
      unread_count INTEGER NOT NULL DEFAULT 0,
      total_count INTEGER NOT NULL DEFAULT 0,
      sort_order INTEGER,
      provider_data_json TEXT,
      PRIMARY KEY (account_id, id)
    );
    CREATE INDEX idx_mailboxes_account_role ON mailboxes(account_id, role) WHERE role IS NOT NULL;

    CREATE TABLE emails (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      id TEXT NOT NULL,
      thread_id TEXT NOT NULL,
      message_id TEXT,
      in_reply_to TEXT,
      references_json TEXT NOT NULL DEFAULT '[]',
      from_json TEXT NOT NULL,
      to_json TEXT NOT NULL DEFAULT '[]',
      cc_json TEXT NOT NULL DEFAULT '[]',
      bcc_json TEXT NOT NULL DEFAULT '[]',
      reply_to_json TEXT NOT NULL DEFAULT '[]',
      subject TEXT NOT NULL DEFAULT '',
      preview TEXT NOT NULL DEFAULT '',
      received_at INTEGER NOT NULL,
      sent_at INTEGER NOT NULL,
      size INTEGER NOT NULL DEFAULT 0,
      is_read INTEGER NOT NULL DEFAULT 0,
      is_starred INTEGER NOT NULL DEFAULT 0,
      is_draft INTEGER NOT NULL DEFAULT 0,
      snoozed_until INTEGER,
      scheduled_send_at INTEGER,
      headers_json TEXT NOT NULL DEFAULT '{}',
      body_hydrated INTEGER NOT NULL DEFAULT 0,
      last_synced_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, id)
    );
    CREATE INDEX idx_emails_thread ON emails(account_id, thread_id);
    CREATE INDEX idx_emails_received ON emails(account_id, received_at DESC);
    CREATE INDEX idx_emails_starred ON emails(account_id, is_starred) WHERE is_starred = 1;

    CREATE TABLE email_bodies (
      account_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      body_text TEXT NOT NULL DEFAULT '',
      body_html TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (account_id, email_id),
      FOREIGN KEY (account_id, email_id) REFERENCES emails(account_id, id) ON DELETE CASCADE
    );

    CREATE TABLE email_mailboxes (
      account_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      mailbox_id TEXT NOT NULL,
      PRIMARY KEY (account_id, email_id, mailbox_id),
      FOREIGN KEY (account_id, email_id) REFERENCES emails(account_id, id) ON DELETE CASCADE
    );
    CREATE INDEX idx_email_mailboxes_mailbox ON email_mailboxes(account_id, mailbox_id);

    CREATE TABLE attachments (
      account_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      id TEXT NOT NULL,
      filename TEXT NOT NULL DEFAULT '',
      content_type TEXT NOT NULL,
      size INTEGER NOT NULL DEFAULT 0,
      inline INTEGER NOT NULL DEFAULT 0,
      content_id TEXT,
      blob_ref TEXT,
      PRIMARY KEY (account_id, email_id, id),
      FOREIGN KEY (account_id, email_id) REFERENCES emails(account_id, id) ON DELETE CASCADE
    );
    CREATE INDEX idx_attachments_blob ON attachments(blob_ref) WHERE blob_ref IS NOT NULL;

    CREATE TABLE blobs (
      id TEXT PRIMARY KEY,
      content_type TEXT NOT NULL,
      size INTEGER NOT NULL,
      bytes BLOB,
      file_path TEXT,
      created_at INTEGER NOT NULL,
      last_accessed_at INTEGER NOT NULL,
      ref_count INTEGER NOT NULL DEFAULT 0,
      CHECK ((bytes IS NULL) != (file_path IS NULL))
    );
    CREATE INDEX idx_blobs_last_accessed ON blobs(last_accessed_at);
    CREATE INDEX idx_blobs_zero_refs ON blobs(ref_count) WHERE ref_count = 0;

    CREATE TABLE remote_image_cache (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      url TEXT NOT NULL,
      blob_ref TEXT NOT NULL REFERENCES blobs(id) ON DELETE CASCADE,
      fetched_at INTEGER NOT NULL,
      last_accessed_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, url)
    );
    CREATE INDEX idx_remote_image_last ON remote_image_cache(last_accessed_at);

    CREATE TABLE sync_state (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      mailbox_id TEXT NOT NULL,
      cursor TEXT,
      last_synced_at INTEGER,
      PRIMARY KEY (account_id, mailbox_id)
    );

    CREATE TABLE pending_actions (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      op TEXT NOT NULL,
      payload_json TEXT NOT NULL,
      status TEXT NOT NULL DEFAULT 'pending',
      attempts INTEGER NOT NULL DEFAULT 0,
      last_attempt_at INTEGER,
      last_error TEXT,
      blocked_by_action_id INTEGER REFERENCES pending_actions(id) ON DELETE CASCADE,
      result_json TEXT,
      created_at INTEGER NOT NULL
    );
    CREATE INDEX idx_pending_account_status ON pending_actions(account_id, status);

    CREATE TABLE outbox (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      draft_json TEXT NOT NULL,
      scheduled_send_at INTEGER,
      status TEXT NOT NULL DEFAULT 'pending',
      attempts INTEGER NOT NULL DEFAULT 0,
      last_attempt_at INTEGER,
      last_error TEXT,
      created_at INTEGER NOT NULL
    );
    CREATE INDEX idx_outbox_account_status ON outbox(account_id, status);
    CREATE INDEX idx_outbox_scheduled ON outbox(scheduled_send_at) WHERE scheduled_send_at IS NOT NULL;
  `,
} satisfies Migration;
