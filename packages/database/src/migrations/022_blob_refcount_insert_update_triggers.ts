import type { Migration } from "./migration";

export default {
  version: 22,
  sql: `
    CREATE TRIGGER increment_blob_refcount_on_attachment_insert
    AFTER INSERT ON attachments
    WHEN NEW.blob_ref IS NOT NULL
    BEGIN
      UPDATE blobs SET ref_count = ref_count + 1 WHERE id = NEW.blob_ref;
    END;

    CREATE TRIGGER adjust_blob_refcount_on_attachment_update
    AFTER UPDATE OF blob_ref ON attachments
    WHEN OLD.blob_ref IS NOT NEW.blob_ref
    BEGIN
      UPDATE blobs SET ref_count = MAX(ref_count - 1, 0) WHERE id = OLD.blob_ref;
      UPDATE blobs SET ref_count = ref_count + 1 WHERE id = NEW.blob_ref;
    END;

    CREATE TRIGGER increment_blob_refcount_on_remote_image_insert
    AFTER INSERT ON remote_image_cache
    BEGIN
      UPDATE blobs SET ref_count = ref_count + 1 WHERE id = NEW.blob_ref;
    END;

    CREATE TRIGGER adjust_blob_refcount_on_remote_image_update
    AFTER UPDATE OF blob_ref ON remote_image_cache
    WHEN OLD.blob_ref IS NOT NEW.blob_ref
    BEGIN
      UPDATE blobs SET ref_count = MAX(ref_count - 1, 0) WHERE id = OLD.blob_ref;
      UPDATE blobs SET ref_count = ref_count + 1 WHERE id = NEW.blob_ref;
    END;
  `,
} satisfies Migration;
