import type { Migration } from "../../migrations/migration";

/**
 * Each metadata row learns its document's length in tokens, and the ranking
 * index carries it. bm25 needs every hit's length; looked up by FTS5 in its
 * own size table, that lookup was the larger part of a common word's query,
 * while the ranking row of each hit is read anyway.
 */
export default {
  version: 8,
  sql: `
    ALTER TABLE message_meta ADD COLUMN doc_length INTEGER;
    UPDATE message_meta SET doc_length = (
      SELECT docsize_tokens(s.sz) FROM message_fts_docsize s WHERE s.id = message_meta.doc_rowid
    );
    DROP INDEX idx_meta_doc_rank;
    CREATE INDEX idx_meta_doc_rank ON message_meta(
      doc_rowid, received_at, is_unread, is_starred, notability, has_attachment, account_id, mailbox_roles,
      doc_length
    );
  `,
} satisfies Migration;
