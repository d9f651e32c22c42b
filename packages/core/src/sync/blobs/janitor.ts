import type { BlobStore } from "./blobStore";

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
    oldestTrimmable(
      accountId: string,
      mailboxId: string | null,
      limit: number,
      spared: ReadonlySet<string>,
    ): Promise<string[]>;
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
}

const DEFAULT_WINDOW = 1000;

/** Keeps the local cache bounded: unused blobs, the storage cap, each folder's window, old bodies, a ceiling. */
export class Janitor {
  private readonly orphanStaleMs: number;
  private readonly perAccountMessageCap: number;
  private readonly now: () => number;

  constructor(private readonly deps: JanitorDeps) {
    this.orphanStaleMs = deps.orphanStaleMs ?? 604_800_000;
    this.perAccountMessageCap = deps.perAccountMessageCap ?? 50_000;
    this.now = deps.now ?? Date.now;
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
      const surplus = folder.count - window;
      if (surplus <= 0) continue;
      const ids = await db.cacheTrim.oldestTrimmable(accountId, folder.mailboxId, surplus, spared);
      await db.emails.deleteMany(accountId, ids);
      deleted += ids.length;
    }
    const cutoff = this.deps.getEmailRetentionCutoffMs?.(accountId) ?? null;
    if (cutoff !== null) await db.cacheTrim.pruneBodiesBefore(accountId, cutoff);
    const surplus = (await db.emails.countForAccount(accountId)) - this.perAccountMessageCap;
    if (surplus > 0) {
      const ids = await db.cacheTrim.oldestTrimmable(accountId, null, surplus, spared);
      await db.emails.deleteMany(accountId, ids);
      deleted += ids.length;
    }
    return deleted;
  }
}
