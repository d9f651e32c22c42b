import type { Migration } from "./migration";

export default {
  version: 5,
  sql: `
    ALTER TABLE contacts ADD COLUMN photo_sha TEXT REFERENCES blobs(id);
    CREATE INDEX idx_contacts_photo_sha ON contacts(photo_sha) WHERE photo_sha IS NOT NULL;

    CREATE TRIGGER decrement_blob_refcount_on_contact_delete
    AFTER DELETE ON contacts
    WHEN OLD.photo_sha IS NOT NULL
    BEGIN
      UPDATE blobs SET ref_count = MAX(ref_count - 1, 0) WHERE id = OLD.photo_sha;
    END;
  `,
} satisfies Migration;
