import { type EmailAdapter, supports } from "../../adapters/emailAdapter";
import type { FolderIdEntry } from "../../adapters/emailAdapter";
import {
  type BackfillPageResult,
  type BackfillTask,
  DONE_NOTHING,
  type EnvelopePriority,
} from "../backfill/backfillTask";
import type { SyncContext } from "../syncContext";

export const WALK_PAGE_SIZE = 500;
export const ENVELOPE_TASK_SIZE = 100;

/** How the folder-id work reaches the backfill scheduler and the viewport coordinator; set by the wiring. */
export interface FolderIdHooks {
  onEnqueueFolderIdWalk?: (accountId: string, mailboxId: string) => void;
  hasFolderIdWalkQueued?: (accountId: string, mailboxId: string) => boolean;
  onEnqueueEnvelopeHydrate?: (accountId: string, ids: string[], priority: EnvelopePriority) => void;
  onEnvelopesHydrated?: (accountId: string, ids: readonly string[]) => void;
}

export interface FolderIdSyncDeps {
  ctx: SyncContext;
  resolve: (accountId: string) => EmailAdapter | null;
  hooks: () => FolderIdHooks;
}

type WalkTask = Extract<BackfillTask, { kind: "folder_id_walk" }>;
type EnvelopeTask = Extract<BackfillTask, { kind: "envelope_hydrate" }>;

const toIndexed = (entries: readonly FolderIdEntry[]) =>
  entries.map((entry) => ({ emailId: entry.emailId, sortReceivedAt: entry.sortReceivedAt }));

function chunks<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

/**
 * Mirrors each folder's complete id list into the index for adapters that
 * can list it, so the list shows every message at once as placeholders, and
 * keeps it current from per-folder deltas on both halves of the folder list:
 * the index and the message memberships.
 */
export class FolderIdSync {
  private readonly refreshing = new Map<string, Promise<void>>();
  private readonly dirty = new Set<string>();

  constructor(private readonly deps: FolderIdSyncDeps) {}

  private get ctx(): SyncContext {
    return this.deps.ctx;
  }

  private latched(accountId: string) {
    return (emailId: string) => this.ctx.store.isRecentMembershipMove(accountId, emailId);
  }

  async startFolderIdWalk(accountId: string, mailboxId: string): Promise<void> {
    const adapter = this.deps.resolve(accountId);
    if (!adapter || !supports(adapter, "listFolderIdsPage")) return;
    const hooks = this.deps.hooks();
    // A restart would throw away the progress of the walk already queued.
    if (hooks.hasFolderIdWalkQueued?.(accountId, mailboxId)) return;
    await this.ctx.store.folderIdIndex.clearForMailbox(accountId, mailboxId);
    await this.ctx.store.mailboxes.clearFolderQueryState(accountId, mailboxId);
    hooks.onEnqueueFolderIdWalk?.(accountId, mailboxId);
  }

  /** Envelope tasks of at most 100 ids for the ids without a stored envelope. */
  private async requestMissingEnvelopes(
    accountId: string,
    ids: readonly string[],
    priority: EnvelopePriority,
  ): Promise<void> {
    if (ids.length === 0) return;
    const missing = await this.ctx.store.folderIdIndex.listMissingEnvelopesForIds(accountId, ids);
    const request = this.deps.hooks().onEnqueueEnvelopeHydrate;
    for (const chunk of chunks(missing, ENVELOPE_TASK_SIZE)) request?.(accountId, chunk, priority);
  }

  async runWalkPage(task: WalkTask, adapter: EmailAdapter): Promise<BackfillPageResult> {
    const { accountId, mailboxId, pageToken } = task;
    const { log, store } = this.ctx;
    if (!supports(adapter, "listFolderIdsPage")) {
      log.info("folder_id_walk: adapter does not support listFolderIdsPage", { accountId, mailboxId });
      return DONE_NOTHING;
    }
    log.info("folder_id_walk: page start", { accountId, mailboxId, pageToken });
    const page = await adapter.listFolderIdsPage(mailboxId, { pageToken, limit: WALK_PAGE_SIZE });
    log.info("folder_id_walk: page returned", {
      accountId,
      mailboxId,
      ids: page.ids.length,
      total: page.total ?? -1,
      hasNextPage: page.nextPageToken !== null,
    });
    await store.folderIdIndex.upsertPage(accountId, mailboxId, toIndexed(page.ids), this.ctx.clock.now());
    await this.requestMissingEnvelopes(
      accountId,
      page.ids.map((entry) => entry.emailId),
      "lookahead",
    );
    if (page.nextPageToken !== null)
      return { done: false, nextPageToken: page.nextPageToken, committed: page.ids.length };
    // Only now: stored earlier, a walk cut short by a crash would look complete.
    await store.mailboxes.setFolderQueryState(accountId, mailboxId, page.queryState, page.total);
    await this.reconcileAfterWalk(accountId, mailboxId);
    return { done: true, nextPageToken: null, committed: page.ids.length };
  }

  private async reconcileAfterWalk(accountId: string, mailboxId: string): Promise<void> {
    const { log, store } = this.ctx;
    if ((await store.folderIdIndex.countForMailbox(accountId, mailboxId)) === 0) {
      // An empty walk is never trusted to empty a folder.
      log.info("folder-id walk indexed nothing — not reconciling", { accountId, mailboxId });
      return;
    }
    const stale = await store.folderIdIndex.listMembershipIdsNotInIndex(accountId, mailboxId);
    if (stale.length === 0) return;
    const pruned = await store.folderIdIndex.pruneMembershipForRemovedIds(
      accountId,
      mailboxId,
      stale,
      this.latched(accountId),
    );
    log.info("folder-id walk reconciled stale membership", {
      accountId,
      mailboxId,
      candidates: stale.length,
      pruned,
    });
  }

  async runEnvelopePage(task: EnvelopeTask, adapter: EmailAdapter | null): Promise<BackfillPageResult> {
    const { accountId, ids } = task;
    const hydrated = () => this.deps.hooks().onEnvelopesHydrated?.(accountId, ids);
    if (!adapter || !supports(adapter, "getEnvelopesByIds")) {
      hydrated();
      return DONE_NOTHING;
    }
    if (ids.length === 0) return DONE_NOTHING;
    let stubs;
    try {
      stubs = await adapter.getEnvelopesByIds(ids, { signal: this.ctx.signal });
    } catch (error) {
      // The coordinator may ask again; the scheduler retries this task.
      hydrated();
      throw error;
    }
    if (stubs.length === 0) {
      hydrated();
      return DONE_NOTHING;
    }
    const { store } = this.ctx;
    await store.commitEnvelopes(
      accountId,
      null,
      await this.ctx.rowsOf(accountId, stubs),
      stubs.map((stub) => stub.mailboxIds),
    );
    try {
      await store.folderIdIndex.reconcileMembershipForIds(accountId, ids);
    } catch (error) {
      this.ctx.log.warn("folder_id_membership: hydrate reconcile failed", { accountId, error });
    }
    hydrated();
    return { done: true, nextPageToken: null, committed: stubs.length };
  }

  /** One refresh per folder at a time; calls during it collapse into one trailing refresh. */
  refreshFolderIds(accountId: string, mailboxId: string): Promise<void> {
    const adapter = this.deps.resolve(accountId);
    if (!adapter || !supports(adapter, "getFolderIdChanges") || !supports(adapter, "listFolderIdsPage"))
      return Promise.resolve();
    const key = `${accountId}|${mailboxId}`;
    const running = this.refreshing.get(key);
    if (running) {
      this.dirty.add(key);
      return running;
    }
    const run = this.refreshOnce(accountId, mailboxId, adapter).finally(() => {
      this.refreshing.delete(key);
      if (!this.dirty.delete(key)) return;
      this.refreshFolderIds(accountId, mailboxId).catch((error: unknown) =>
        this.ctx.log.warn(
          `[SyncEngine] trailing refreshFolderIds(${accountId}, ${mailboxId}) failed:`,
          error,
        ),
      );
    });
    this.refreshing.set(key, run);
    return run;
  }

  private async refreshOnce(
    accountId: string,
    mailboxId: string,
    adapter: EmailAdapter & Required<Pick<EmailAdapter, "getFolderIdChanges">>,
  ): Promise<void> {
    const { store, log } = this.ctx;
    const { queryState } = await store.mailboxes.getFolderQueryState(accountId, mailboxId);
    if (queryState === null) return this.startFolderIdWalk(accountId, mailboxId);
    const delta = await adapter.getFolderIdChanges(mailboxId, queryState);
    if (delta.requiresRestart) return this.startFolderIdWalk(accountId, mailboxId);
    const changed = delta.added.length > 0 || delta.removed.length > 0;
    if (changed) {
      await store.folderIdIndex.applyDelta(
        accountId,
        mailboxId,
        toIndexed(delta.added),
        delta.removed,
        this.ctx.clock.now(),
      );
      // Removed and added in one delta: it only moved within the list (a flag change).
      const readded = new Set(delta.added.map((entry) => entry.emailId));
      const left = delta.removed.filter((id) => !readded.has(id));
      if (left.length > 0)
        await store.folderIdIndex.pruneMembershipForRemovedIds(
          accountId,
          mailboxId,
          left,
          this.latched(accountId),
        );
      await this.requestMissingEnvelopes(
        accountId,
        delta.added.map((entry) => entry.emailId),
        "visible",
      );
    }
    await store.mailboxes.setFolderQueryState(accountId, mailboxId, delta.newQueryState, null);
    if (changed) this.ctx.scheduleMailboxRefresh(accountId);
    try {
      const healed = await store.folderIdIndex.reconcileMembershipForMailbox(accountId, mailboxId);
      if (healed > 0) log.info("folder_id_membership: reconciled", { accountId, mailboxId, count: healed });
    } catch (error) {
      log.warn("folder_id_membership: reconcile failed", { accountId, mailboxId, error });
    }
  }

  /** After a returning account's pull: walked role folders, plus the inbox and sent folder's first walk. */
  async refreshAfterPull(accountId: string): Promise<void> {
    const { store, log } = this.ctx;
    for (const mailbox of await store.mailboxes.listForAccount(accountId)) {
      if (mailbox.role === null) continue;
      const { queryState } = await store.mailboxes.getFolderQueryState(accountId, mailbox.id);
      if (queryState === null && mailbox.role !== "inbox" && mailbox.role !== "sent") continue;
      await this.refreshFolderIds(accountId, mailbox.id).catch((error: unknown) =>
        log.warn(`[SyncEngine] refreshFolderIds(${accountId}, ${mailbox.id}) failed:`, error),
      );
    }
  }

  /** On every push or poll wake-up: every role folder, starting walks where none ran yet. */
  async refreshTrackedFolderIds(accountId: string): Promise<void> {
    const { store, log } = this.ctx;
    let mailboxes;
    try {
      mailboxes = await store.mailboxes.listForAccount(accountId);
    } catch (error) {
      log.warn("[refreshTrackedFolderIds] listForAccount failed (non-fatal):", error);
      return;
    }
    for (const mailbox of mailboxes) {
      if (mailbox.role === null) continue;
      await this.refreshFolderIds(accountId, mailbox.id).catch((error: unknown) =>
        log.warn(`[refreshTrackedFolderIds] refreshFolderIds(${accountId}, ${mailbox.id}) failed:`, error),
      );
    }
  }
}
