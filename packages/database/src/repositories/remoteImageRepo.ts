import { chunked, distinct, placeholders } from "./sqlLists";
import { type StoreContext, writeTransaction } from "./storeTx";

export interface RemoteImageRow {
  accountId: string;
  url: string;
  blobRef: string;
  fetchedAt: number;
  lastAccessedAt: number;
}

interface CachedImageSqlRow {
  account_id: string;
  url: string;
  blob_ref: string;
  fetched_at: number;
  last_accessed_at: number;
}

function fromSql(row: CachedImageSqlRow): RemoteImageRow {
  return {
    accountId: row.account_id,
    url: row.url,
    blobRef: row.blob_ref,
    fetchedAt: Number(row.fetched_at),
    lastAccessedAt: Number(row.last_accessed_at),
  };
}

/** URLs per statement: under SQLite's bound-parameter limit. */
const URL_CHUNK = 400;

export interface RemoteImageRepoOptions {
  now?: () => number;
}

/** Remote images of message bodies, cached per account and URL. */
export class RemoteImageRepo {
  private readonly now: () => number;

  constructor(
    private readonly store: StoreContext,
    options: RemoteImageRepoOptions = {},
  ) {
    this.now = options.now ?? Date.now;
  }

  /**
   * A new image, or a new blob for a cached one (fetched_at kept). UPDATE,
   * then INSERT when no row changed, instead of an UPSERT or INSERT OR
   * REPLACE: the reference-count triggers see the wrong old row under an
   * UPSERT in this SQLite, and a REPLACE without recursive triggers never
   * fires the delete trigger.
   */
  upsert(accountId: string, url: string, blobRef: string): Promise<void> {
    const now = this.now();
    return writeTransaction(this.store, async (tx) => {
      const updated = await tx.query(
        "UPDATE remote_image_cache SET blob_ref = ?, last_accessed_at = ? WHERE account_id = ? AND url = ? RETURNING 1",
        [blobRef, now, accountId, url],
      );
      if (updated.length === 0) {
        await tx.exec(
          "INSERT INTO remote_image_cache (account_id, url, blob_ref, fetched_at, last_accessed_at) VALUES (?, ?, ?, ?, ?)",
          [accountId, url, blobRef, now, now],
        );
      }
      tx.batch.emit({ kind: "remote_images", accountId });
    });
  }

  async get(accountId: string, url: string): Promise<RemoteImageRow | null> {
    return (await this.getMany(accountId, [url])).get(url) ?? null;
  }

  /** The cached rows of `urls` by URL, every slice's read sent at once; URLs not cached are absent. */
  async getMany(accountId: string, urls: readonly string[]): Promise<Map<string, RemoteImageRow>> {
    const slices = await Promise.all(
      chunked(distinct(urls), URL_CHUNK).map((chunk) =>
        this.store.driver.query<CachedImageSqlRow>(
          `SELECT * FROM remote_image_cache WHERE account_id = ? AND url IN (${placeholders(chunk.length)})`,
          [accountId, ...chunk],
        ),
      ),
    );
    return new Map(slices.flat().map((row) => [row.url, fromSql(row)]));
  }

  /** No event: only the janitor reads the access time. */
  async touch(accountId: string, url: string): Promise<void> {
    await this.store.driver.exec(
      "UPDATE remote_image_cache SET last_accessed_at = ? WHERE account_id = ? AND url = ?",
      [this.now(), accountId, url],
    );
  }
}
