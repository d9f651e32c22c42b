import type { Migration } from "../../migrations/migration";

/**
 * The document gains a column of the two-character sequences of text written
 * without spaces (Chinese, Japanese), so a word inside such a run is found.
 * Documents keep their rowids and text; the column is filled as each is
 * written again, and forgetting the backfill's progress rewrites them all.
 */
export default {
  version: 9,
  sql: `
    CREATE VIRTUAL TABLE message_fts_new USING fts5(
      body,
      subject,
      from_name,
      from_email,
      to_addresses,
      attachment_names,
      cjk_bigrams,
      tokenize = 'unicode61 remove_diacritics 2',
      prefix = '2 3 4'
    );
    INSERT INTO message_fts_new(rowid, body, subject, from_name, from_email, to_addresses, attachment_names)
      SELECT rowid, body, subject, from_name, from_email, to_addresses, attachment_names FROM message_fts;
    DROP TABLE message_fts;
    ALTER TABLE message_fts_new RENAME TO message_fts;
    INSERT INTO message_fts(message_fts, rank) VALUES('automerge', 16);
    DELETE FROM search_index_state;
  `,
} satisfies Migration;
