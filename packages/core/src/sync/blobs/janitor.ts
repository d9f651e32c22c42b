import type { BlobStore } from "./blobStore";

/** The last message a walk oldest first passed. */
export interface TrimCursor {
  receivedAt: number;
  id: string;
}

export interface JanitorSweepResult {
  orphansDeleted: number;
  lruDeleted: number;
  emailsDeleted: number;
  blobBytesBefore: number;
  blobBytesAfter: number;
}

/** What the janitor needs of the mail store. */
export interface JanitorStore {
  readonly accounts: { listAll(): Promise<readonly { id: string; settings: { windowSize?: number } }[]> };
  readonly blobs: {
    listOrphanIds(cutoffMs: number): Promise<string[]>;
    totalBytes(): Promise<number>;
    listByLastAccess(referenced: boolean): Promise<{ id: string; size: number }[]>;
    clearAttachmentRefs(sha: string): Promise<void>;
  };
  readonly cacheTrim: {
    protectedEmailIds(accountId: string): Promise<Set<string>>;
    roleFolderSizes(accountId: string): Promise<{ mailboxId: string; count: number }[]>;
    oldestTrimmablePage(
      accountId: string,
      mailboxId: string | null,
      limit: number,
      spared: ReadonlySet<string>,
      after: TrimCursor | null,
    ): Promise<{ ids: string[]; next: TrimCursor | null }>;
    pruneBodiesBefore(accountId: string, cutoffMs: number): Promise<number>;
  };
  readonly emails: {
    countForAccount(accountId: string): Promise<number>;
    deleteMany(accountId: string, ids: readonly string[]): Promise<void>;
  };
}

export interface JanitorDeps {
  db: JanitorStore;
  blobStore: Pick<BlobStore, "delete">;
  /** Read once per sweep. */
  sizeCapBytes: number | (() => number);
  orphanStaleMs?: number;
  perAccountMessageCap?: number;
  getEmailRetentionCutoffMs?: (accountId: string) => number | null;
  now?: () => number;
  /** Messages deleted per transaction. */
  deleteBatchSize?: number;
  /** Awaited between two delete transactions, given how long the last one took. */
  betweenBatches?: (lastBatchMs: number) => Promise<void>;
}

const DEFAULT_WINDOW = 1000;
/**
 * Each delete transaction holds the store (every other read and write waits
 * for it) and sends its messages to the indexes, whose own deletes follow in
 * their files, so a batch stays small enough to take a few milliseconds.
 */
const DELETE_BATCH = 100;
const LONGEST_PAUSE_MS = 100;
/**
 * As long as the last batch took: the clean-up takes at most half of the
 * stores' time, and the search index's deletes of one batch are done before
 * the next batch's arrive.
 */
export const pauseAsLong = (lastBatchMs: number) =>
  new Promise<void>((resume) => setTimeout(resume, Math.min(Math.max(0, lastBatchMs), LONGEST_PAUSE_MS)));

/** Keeps the local cache bounded: unused blobs, the storage cap, each folder's window, old bodies, a ceiling. */
export class Janitor {
  private readonly orphanStaleMs: number;
  private readonly perAccountMessageCap: number;
  private readonly now: () => number;
  private readonly deleteBatchSize: number;
  private readonly betweenBatches: (lastBatchMs: number) => Promise<void>;

  constructor(private readonly deps: JanitorDeps) {
    this.orphanStaleMs = deps.orphanStaleMs ?? 604_800_000;
    this.perAccountMessageCap = deps.perAccountMessageCap ?? 50_000;
    this.now = deps.now ?? Date.now;
    this.deleteBatchSize = Math.max(1, deps.deleteBatchSize ?? DELETE_BATCH);
    this.betweenBatches = deps.betweenBatches ?? pauseAsLong;
  }

  async sweep(): Promise<JanitorSweepResult> {
    const { db, blobStore } = this.deps;
    let orphansDeleted = 0;
    for (const sha of await db.blobs.listOrphanIds(this.now() - this.orphanStaleMs)) {
      await blobStore.delete(sha);
      orphansDeleted += 1;
    }
    const { lruDeleted, before, after } = await this.enforceSizeCap();
    let emailsDeleted = 0;
    for (const account of await db.accounts.listAll()) emailsDeleted += await this.trimAccount(account);
    return { orphansDeleted, lruDeleted, emailsDeleted, blobBytesBefore: before, blobBytesAfter: after };
  }

  private async enforceSizeCap(): Promise<{ lruDeleted: number; before: number; after: number }> {
    const { db, blobStore, sizeCapBytes } = this.deps;
    const cap = typeof sizeCapBytes === "function" ? sizeCapBytes() : sizeCapBytes;
    const before = await db.blobs.totalBytes();
    let total = before;
    let lruDeleted = 0;
    // Unreferenced blobs go first; referenced ones only when that was not enough.
    for (const referenced of [false, true]) {
      if (total <= cap) break;
      for (const blob of await db.blobs.listByLastAccess(referenced)) {
        if (total <= cap) break;
        if (referenced) await db.blobs.clearAttachmentRefs(blob.id);
        await blobStore.delete(blob.id);
        total -= blob.size;
        lruDeleted += 1;
      }
    }
    return { lruDeleted, before, after: await db.blobs.totalBytes() };
  }

  private async trimAccount(account: { id: string; settings: { windowSize?: number } }): Promise<number> {
    const { db } = this.deps;
    const accountId = account.id;
    const spared = await db.cacheTrim.protectedEmailIds(accountId);
    const window = account.settings.windowSize ?? DEFAULT_WINDOW;
    let deleted = 0;
    for (const folder of await db.cacheTrim.roleFolderSizes(accountId)) {
      deleted += await this.deleteOldest(accountId, folder.mailboxId, folder.count - window, spared);
    }
    const cutoff = this.deps.getEmailRetentionCutoffMs?.(accountId) ?? null;
    if (cutoff !== null) await db.cacheTrim.pruneBodiesBefore(accountId, cutoff);
    const surplus = (await db.emails.countForAccount(accountId)) - this.perAccountMessageCap;
    deleted += await this.deleteOldest(accountId, null, surplus, spared);
    return deleted;
  }

  /**
   * Deletes the `surplus` oldest messages that may go (of a folder, or of the
   * account when `mailboxId` is null) a batch per transaction, oldest first.
   * A sweep stopped between batches leaves a store the next sweep finishes.
   */
  private async deleteOldest(
    accountId: string,
    mailboxId: string | null,
    surplus: number,
    spared: ReadonlySet<string>,
  ): Promise<number> {
    const { db } = this.deps;
    let deleted = 0;
    let after: TrimCursor | null = null;
    let lastBatchMs = 0;
    while (deleted < surplus) {
      if (deleted > 0) await this.betweenBatches(lastBatchMs);
      const started = performance.now();
      const limit = Math.min(this.deleteBatchSize, surplus - deleted);
      const page = await db.cacheTrim.oldestTrimmablePage(accountId, mailboxId, limit, spared, after);
      if (page.ids.length > 0) await db.emails.deleteMany(accountId, page.ids);
      lastBatchMs = performance.now() - started;
      deleted += page.ids.length;
      if (page.ids.length < limit) break;
      after = page.next;
    }
    return deleted;
  }
}
