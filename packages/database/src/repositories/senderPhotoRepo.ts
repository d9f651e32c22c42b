import type { SenderPhotoEntry, SenderPhotoRow, SenderPhotoSource } from "@corvanta/core/models/senderPhoto";

import type { StoreContext } from "./storeTx";

export type { SenderPhotoEntry, SenderPhotoRow, SenderPhotoSource };

interface StoredRow {
  source: SenderPhotoSource;
  key: string;
  sha: string | null;
  fetched_at: number;
}

const fromStored = (row: StoredRow): SenderPhotoRow => ({
  source: row.source,
  key: row.key,
  sha: row.sha,
  fetchedAt: Number(row.fetched_at),
});

/**
 * Sender pictures found (or not found) per source and key. The bytes live in
 * the blob store; the sweeps spare every blob a row here names.
 */
export class SenderPhotoRepo {
  constructor(private readonly store: Pick<StoreContext, "driver">) {}

  async lookup(source: SenderPhotoSource, key: string): Promise<SenderPhotoEntry | null> {
    const [row] = await this.store.driver.query<StoredRow>(
      "SELECT * FROM sender_photos WHERE source = ? AND key = ?",
      [source, key],
    );
    return row ? { sha: row.sha, fetchedAt: Number(row.fetched_at) } : null;
  }

  async upsert(source: SenderPhotoSource, key: string, sha: string | null, fetchedAt: number): Promise<void> {
    await this.store.driver.exec(
      `INSERT INTO sender_photos (source, key, sha, fetched_at) VALUES (?, ?, ?, ?)
       ON CONFLICT (source, key) DO UPDATE SET sha = excluded.sha, fetched_at = excluded.fetched_at`,
      [source, key, sha, fetchedAt],
    );
  }

  async delete(source: SenderPhotoSource, key: string): Promise<void> {
    await this.store.driver.exec("DELETE FROM sender_photos WHERE source = ? AND key = ?", [source, key]);
  }

  /** Keys fetched before `now - ttlMs`, oldest first. */
  async listStale(source: SenderPhotoSource, ttlMs: number, now: number, limit: number): Promise<string[]> {
    const rows = await this.store.driver.query<{ key: string }>(
      "SELECT key FROM sender_photos WHERE source = ? AND fetched_at < ? ORDER BY fetched_at, key LIMIT ?",
      [source, now - ttlMs, limit],
    );
    return rows.map((row) => row.key);
  }

  async listAll(source: SenderPhotoSource): Promise<SenderPhotoRow[]> {
    const rows = await this.store.driver.query<StoredRow>(
      "SELECT * FROM sender_photos WHERE source = ? ORDER BY key",
      [source],
    );
    return rows.map(fromStored);
  }
}
