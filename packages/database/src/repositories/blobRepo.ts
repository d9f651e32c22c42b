import { BLOB_SLICE_BYTES, type WriteBlobSlice, writeBlobInSlices } from "./blobSlices";
import type { StoreContext, StoreTx } from "./storeTx";
import { writeTransaction } from "./storeTx";

export interface BlobRecord {
  /** SHA-256 hex of the content. */
  id: string;
  contentType: string;
  size: number;
  bytes: Uint8Array | null;
  filePath: string | null;
  createdAt: number;
  lastAccessedAt: number;
  refCount: number;
}

interface BlobSqlRow {
  id: string;
  content_type: string;
  size: number;
  bytes: number[] | Uint8Array | null;
  file_path: string | null;
  created_at: number;
  last_accessed_at: number;
  ref_count: number;
}

export interface BlobRepoOptions {
  now?: () => number;
}

// Equal ids mean equal content: a second put only refreshes the access time.
const PUT = `INSERT INTO blobs (id, content_type, size, bytes, file_path, created_at, last_accessed_at)
  VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET last_accessed_at = excluded.last_accessed_at`;

// A large value's row is made at its full size and filled in slices; a row
// already there keeps its bytes and only has its access time refreshed.
const PUT_SIZED = `INSERT INTO blobs (id, content_type, size, bytes, file_path, created_at, last_accessed_at)
  VALUES (?, ?, ?, zeroblob(?), NULL, ?, ?) ON CONFLICT(id) DO NOTHING RETURNING rowid`;

// Contact and sender photos name their blobs without a reference count; no sweep may take them.
const NOT_A_PHOTO = `NOT EXISTS (SELECT 1 FROM contacts c WHERE c.photo_sha = blobs.id)
  AND NOT EXISTS (SELECT 1 FROM sender_photos p WHERE p.sha = blobs.id)`;

async function putInSlices(
  tx: StoreTx,
  write: WriteBlobSlice,
  sha: string,
  contentType: string,
  bytes: Uint8Array,
  now: number,
): Promise<void> {
  const [row] = await tx.query<{ rowid: number }>(PUT_SIZED, [
    sha,
    contentType,
    bytes.length,
    bytes.length,
    now,
    now,
  ]);
  if (!row) {
    await tx.exec("UPDATE blobs SET last_accessed_at = ? WHERE id = ?", [now, sha]);
    return;
  }
  await writeBlobInSlices(write, { table: "blobs", column: "bytes", rowid: Number(row.rowid) }, bytes);
}

/** Content-addressed bytes shared by attachments, cached images, contact and sender photos. */
export class BlobRepo {
  private readonly now: () => number;

  constructor(
    private readonly store: StoreContext,
    options: BlobRepoOptions = {},
  ) {
    this.now = options.now ?? Date.now;
  }

  private async put(sha: string, values: [string, number, Uint8Array | null, string | null]): Promise<void> {
    const now = this.now();
    await writeTransaction(this.store, async (tx) => {
      const [contentType, , bytes] = values;
      if (bytes && bytes.length > BLOB_SLICE_BYTES && tx.writeBlobSlice) {
        await putInSlices(tx, tx.writeBlobSlice, sha, contentType, bytes, now);
      } else {
        await tx.exec(PUT, [sha, ...values, now, now]);
      }
      tx.batch.emit({ kind: "blobs", ids: [sha] });
    });
  }

  putInline(sha: string, contentType: string, bytes: Uint8Array): Promise<void> {
    return this.put(sha, [contentType, bytes.length, bytes, null]);
  }

  putFile(sha: string, contentType: string, size: number, filePath: string): Promise<void> {
    return this.put(sha, [contentType, size, null, filePath]);
  }

  async get(sha: string): Promise<BlobRecord | null> {
    const { driver } = this.store;
    const read = driver.queryBytes ? driver.queryBytes.bind(driver) : driver.query.bind(driver);
    const [row] = await read<BlobSqlRow>("SELECT * FROM blobs WHERE id = ?", [sha]);
    if (!row) return null;
    return {
      id: row.id,
      contentType: row.content_type,
      size: Number(row.size),
      bytes:
        row.bytes === null ? null : row.bytes instanceof Uint8Array ? row.bytes : Uint8Array.from(row.bytes),
      filePath: row.file_path,
      createdAt: Number(row.created_at),
      lastAccessedAt: Number(row.last_accessed_at),
      refCount: Number(row.ref_count),
    };
  }

  /** The row without its bytes, which may be megabytes that would cross the bridge for nothing. */
  async describe(
    sha: string,
  ): Promise<{ contentType: string; size: number; filePath: string | null } | null> {
    const [row] = await this.store.driver.query<Pick<BlobSqlRow, "content_type" | "size" | "file_path">>(
      "SELECT content_type, size, file_path FROM blobs WHERE id = ?",
      [sha],
    );
    return row ? { contentType: row.content_type, size: Number(row.size), filePath: row.file_path } : null;
  }

  /** An address the page's image elements load the blob from once, when it is a stored raster image. */
  async imageUrl(sha: string): Promise<string | null> {
    const { driver } = this.store;
    if (!driver.queryImageUrl) return null;
    return driver.queryImageUrl("SELECT bytes FROM blobs WHERE id = ?", [sha]);
  }

  /** For writers that hold a reference themselves (contact photos). No event. */
  async incRef(sha: string): Promise<void> {
    await this.store.driver.exec("UPDATE blobs SET ref_count = ref_count + 1 WHERE id = ?", [sha]);
  }

  async decRef(sha: string): Promise<void> {
    await this.store.driver.exec("UPDATE blobs SET ref_count = MAX(ref_count - 1, 0) WHERE id = ?", [sha]);
  }

  async touch(sha: string): Promise<void> {
    await this.store.driver.exec("UPDATE blobs SET last_accessed_at = ? WHERE id = ?", [this.now(), sha]);
  }

  /** The row; its cached-image rows go with it by cascade. */
  delete(sha: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec("DELETE FROM blobs WHERE id = ?", [sha]);
      tx.batch.emit({ kind: "blobs", ids: [sha], deletedIds: [sha] });
    });
  }

  /** Unreferenced blobs last used before `cutoffMs`, that no contact or sender photo names. */
  async listOrphanIds(cutoffMs: number): Promise<string[]> {
    const rows = await this.store.driver.query<{ id: string }>(
      `SELECT id FROM blobs WHERE ref_count = 0 AND last_accessed_at < ?
         AND ${NOT_A_PHOTO}
       ORDER BY last_accessed_at, id`,
      [cutoffMs],
    );
    return rows.map((row) => row.id);
  }

  async totalBytes(): Promise<number> {
    const [row] = await this.store.driver.query<{ n: number }>(
      "SELECT COALESCE(SUM(size), 0) AS n FROM blobs",
    );
    return Number(row?.n ?? 0);
  }

  /** Least recently used first: the unreferenced ones, or the referenced ones. */
  async listByLastAccess(referenced: boolean): Promise<{ id: string; size: number }[]> {
    const rows = await this.store.driver.query<{ id: string; size: number }>(
      `SELECT id, size FROM blobs WHERE ${referenced ? "ref_count > 0" : "ref_count = 0"}
         AND ${NOT_A_PHOTO}
       ORDER BY last_accessed_at, id`,
    );
    return rows.map((row) => ({ id: row.id, size: Number(row.size) }));
  }

  /** Attachments stop pointing at the blob; the schema's triggers lower its count. */
  clearAttachmentRefs(sha: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      const rows = await tx.query<{ account_id: string }>(
        "UPDATE attachments SET blob_ref = NULL WHERE blob_ref = ? RETURNING account_id",
        [sha],
      );
      for (const accountId of new Set(rows.map((row) => row.account_id))) {
        tx.batch.emit({ kind: "attachments", accountId });
      }
    });
  }

  /**
   * Deletes every blob nothing references and answers their ids. A blob that
   * a contact still names as its photo stays even when its count says 0 (the
   * photo's foreign key would otherwise fail the whole delete), and so does a
   * sender photo, which holds no count of its own.
   */
  deleteUnreferencedNow(): Promise<string[]> {
    return writeTransaction(this.store, async (tx) => {
      const rows = await tx.query<{ id: string }>(
        `DELETE FROM blobs WHERE ref_count = 0
           AND ${NOT_A_PHOTO}
         RETURNING id`,
      );
      const ids = rows.map((row) => row.id);
      if (ids.length > 0) tx.batch.emit({ kind: "blobs", ids, deletedIds: ids });
      return ids;
    });
  }
}
