import type { Migration } from "./migration";

export default {
  version: 2,
  sql: `
    CREATE TRIGGER decrement_blob_refcount_on_attachment_delete
    AFTER DELETE ON attachments
    WHEN OLD.blob_ref IS NOT NULL
    BEGIN
      UPDATE blobs SET ref_count = MAX(ref_count - 1, 0) WHERE id = OLD.blob_ref;
    END;

    CREATE TRIGGER decrement_blob_refcount_on_remote_image_delete
    AFTER DELETE ON remote_image_cache
    BEGIN
      UPDATE blobs SET ref_count = MAX(ref_count - 1, 0) WHERE id = OLD.blob_ref;
    END;
  `,
} satisfies Migration;
