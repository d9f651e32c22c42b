import type { Migration } from "../../migrations/migration";

/**
 * Each metadata row learns its document's rowid, and one index holds that
 * rowid with every column a ranked search filters or orders by. A text match
 * then reaches the ranking columns of each hit in one lookup of a narrow
 * index, instead of a rowid lookup followed by a seek on the wide row by its
 * text key: with thousands of hits those seeks were most of the query.
 */
export default {
  version: 6,
  sql: `
    ALTER TABLE message_meta ADD COLUMN doc_rowid INTEGER;
    UPDATE message_meta SET doc_rowid = (
      SELECT r.rowid FROM message_rowid r
      WHERE r.account_id = message_meta.account_id AND r.email_id = message_meta.email_id
    );
    CREATE INDEX idx_meta_doc_rank ON message_meta(
      doc_rowid, received_at, is_unread, is_starred, notability, has_attachment, account_id, mailbox_roles
    );
  `,
} satisfies Migration;
