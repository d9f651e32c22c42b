import type { Migration } from "./migration";

/**
 * The whole `emails` rows a change of many messages keeps for its undo,
 * copied inside the store as rows rather than as JSON text in the journal's
 * entry: a thousand messages' copy is then one insert of the rows, with
 * nothing to encode, and half the bytes to write. The columns are those of
 * `emails`, in its order, without its constraints, each value kept as
 * stored; a migration that adds a column to `emails` adds it here too. The
 * rows go with their journal row.
 */
export default {
  version: 54,
  sql: `
    CREATE TABLE mutation_journal_email_rows (
      journal_id TEXT NOT NULL,
      seq INTEGER NOT NULL,
      account_id TEXT,
      id TEXT,
      thread_id TEXT,
      message_id TEXT,
      in_reply_to TEXT,
      references_json TEXT,
      from_json TEXT,
      to_json TEXT,
      cc_json TEXT,
      bcc_json TEXT,
      reply_to_json TEXT,
      subject TEXT,
      preview TEXT,
      received_at INTEGER,
      sent_at INTEGER,
      size INTEGER,
      is_read INTEGER,
      is_starred INTEGER,
      is_draft INTEGER,
      snoozed_until INTEGER,
      scheduled_send_at INTEGER,
      headers_json TEXT,
      body_hydrated INTEGER,
      last_synced_at INTEGER,
      attachment_count INTEGER,
      notability INTEGER,
      body_text_stripped TEXT,
      categories TEXT,
      reply_later INTEGER,
      pinned INTEGER,
      local_intent_id TEXT,
      provider_draft_ref TEXT,
      PRIMARY KEY (journal_id, seq)
    ) WITHOUT ROWID;
    CREATE TRIGGER delete_email_rows_with_their_journal_row AFTER DELETE ON mutation_journal
    BEGIN
      DELETE FROM mutation_journal_email_rows WHERE journal_id = OLD.id;
    END;
  `,
} satisfies Migration;
