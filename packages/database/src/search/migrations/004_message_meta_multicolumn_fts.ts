import type { Migration } from "../../migrations/migration";

/** Copies of the new document columns, from which a body write rebuilds the document. */
export default {
  version: 4,
  sql: `
    ALTER TABLE message_meta ADD COLUMN fts_from_name TEXT NOT NULL DEFAULT '';
    ALTER TABLE message_meta ADD COLUMN fts_from_email TEXT NOT NULL DEFAULT '';
    ALTER TABLE message_meta ADD COLUMN fts_to_addresses TEXT NOT NULL DEFAULT '';
    ALTER TABLE message_meta ADD COLUMN fts_attachment_names TEXT NOT NULL DEFAULT '';
    UPDATE message_meta
      SET fts_from_email = fts_from, fts_to_addresses = fts_recipients, fts_attachment_names = fts_filenames;
  `,
} satisfies Migration;
