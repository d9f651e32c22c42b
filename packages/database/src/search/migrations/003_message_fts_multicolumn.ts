import type { Migration } from "../../migrations/migration";

/**
 * The document gains separate sender name and address columns. Rowids are
 * kept: they are the keys in message_rowid. The column order is fixed from
 * here on, since ranking weights and snippets name columns by position.
 */
export default {
  version: 3,
  sql: `
    CREATE VIRTUAL TABLE message_fts_new USING fts5(
      body,
      subject,
      from_name,
      from_email,
      to_addresses,
      attachment_names,
      tokenize = 'unicode61 remove_diacritics 2',
      prefix = '2 3 4'
    );
    INSERT INTO message_fts_new(rowid, body, subject, from_name, from_email, to_addresses, attachment_names)
      SELECT rowid, body, subject, '', from_, recipients, filenames FROM message_fts;
    DROP TABLE message_fts;
    ALTER TABLE message_fts_new RENAME TO message_fts;
  `,
} satisfies Migration;
