import type { BlobStore } from "@corvanta/core/sync/blobs/blobStore";
import type { SenderPhotoEntry, SenderPhotoSource } from "@corvanta/core/models/senderPhoto";

/** Found and negative lookups stay fresh this long. */
export const SENDER_PHOTO_TTL_MS = 30 * 86_400_000;
const CONCURRENT_FETCHES = 2;

/** What the fetchers read and write of the table (its upsert also updates the in-memory store). */
export interface SenderPhotoRows {
  lookup(source: SenderPhotoSource, key: string): Promise<SenderPhotoEntry | null>;
  upsert(source: SenderPhotoSource, key: string, sha: string | null, fetchedAt: number): Promise<void>;
}

export type PhotoBlobs = Pick<BlobStore, "put" | "get">;

/** One fetch's answer: bytes, a negative entry, or nothing to record (a failure or a skip). */
export type PhotoFetchOutcome =
  { kind: "found"; bytes: Uint8Array; contentType: string } | { kind: "none" } | { kind: "skip" };

/** A stored entry counts as fresh while younger than the TTL and either negative or backed by its blob. */
export async function isSenderPhotoCacheHit(
  blobStore: Pick<BlobStore, "get">,
  row: SenderPhotoEntry | null,
  now: number,
  ttlMs: number = SENDER_PHOTO_TTL_MS,
): Promise<boolean> {
  if (!row || now - row.fetchedAt >= ttlMs) return false;
  return row.sha === null || (await blobStore.get(row.sha)) !== null;
}

export interface PhotoFetchQueueDeps<T extends { key: string }> {
  source: SenderPhotoSource;
  rows: SenderPhotoRows;
  blobs: PhotoBlobs;
  /** Read before every batch; off empties the queue. */
  isEnabled: () => boolean;
  fetchOne: (item: T) => Promise<PhotoFetchOutcome>;
  now?: () => number;
  log?: Pick<Console, "warn">;
}

/**
 * Lookups of one source, two at a time, each key once while queued or in
 * flight. A drain runs until the queue is empty; enqueueing meanwhile
 * extends it.
 */
export class PhotoFetchQueue<T extends { key: string }> {
  private readonly queued = new Map<string, T>();
  private readonly inFlight = new Set<string>();
  private draining: Promise<void> | null = null;
  private readonly now: () => number;
  private readonly log: Pick<Console, "warn">;

  constructor(private readonly deps: PhotoFetchQueueDeps<T>) {
    this.now = deps.now ?? Date.now;
    this.log = deps.log ?? console;
  }

  enqueue(item: T): void {
    const key = item.key.toLowerCase();
    if (this.queued.has(key) || this.inFlight.has(key)) return;
    this.queued.set(key, { ...item, key });
    // On the next microtask, so a burst of enqueues (a list's rows) fills whole batches.
    this.draining ??= Promise.resolve()
      .then(() => this.drain())
      .finally(() => (this.draining = null));
  }

  /** Drops queued keys; with a filter only those it accepts. */
  clear(filter: (item: T) => boolean = () => true): void {
    for (const [key, item] of this.queued) if (filter(item)) this.queued.delete(key);
  }

  get size(): number {
    return this.queued.size;
  }

  /** Resolves when the running drain, if any, is done. */
  idle(): Promise<void> {
    return this.draining ?? Promise.resolve();
  }

  private async drain(): Promise<void> {
    while (this.queued.size > 0) {
      if (!this.deps.isEnabled()) {
        this.queued.clear();
        return;
      }
      const batch = [...this.queued.values()].slice(0, CONCURRENT_FETCHES);
      for (const item of batch) {
        this.queued.delete(item.key);
        this.inFlight.add(item.key);
      }
      await Promise.all(batch.map((item) => this.run(item).finally(() => this.inFlight.delete(item.key))));
    }
  }

  private async run(item: T): Promise<void> {
    const { source, rows, blobs } = this.deps;
    try {
      const existing = await rows.lookup(source, item.key);
      if (await isSenderPhotoCacheHit(blobs, existing, this.now())) return;
      const outcome = await this.deps.fetchOne(item);
      if (outcome.kind === "skip") return;
      const sha = outcome.kind === "found" ? (await blobs.put(outcome.bytes, outcome.contentType)).sha : null;
      await rows.upsert(source, item.key, sha, this.now());
    } catch (error) {
      this.log.warn(`[senderAvatars] ${source} lookup failed for ${item.key}:`, error);
    }
  }
}
