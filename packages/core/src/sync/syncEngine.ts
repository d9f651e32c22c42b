import { AdapterError } from "../adapters/adapterError";
import { type EmailAdapter, supports } from "../adapters/emailAdapter";
import type { NotabilityContext } from "../mail/notability";
import type { Email, EmailStub } from "../models/email";
import type { EmailRow } from "../models/emailRow";
import { createLogger } from "../observability/logger";
import { getPowerEvents } from "../platform/powerEvents";
import { AccountGates } from "./accountGates";
import type { BackfillPageResult, BackfillTask } from "./backfill/backfillTask";
import { runBackfillPage } from "./backfill/runBackfillPage";
import { type FolderIdHooks, FolderIdSync } from "./folderIds/folderIdSync";
import { type SyncClock, systemClock } from "./clock";
import { runDeltaPull } from "./deltaPull";
import { keepingLocalThreadFlags } from "./keepLocalThreadFlags";
import { emailsToRows } from "./emailToRow";
import { loadFirstInboxPage, loadRoleFolderWindow } from "./firstPage";
import { LifecycleCoordinator } from "./lifecycleCoordinator";
import { MailboxRefresher } from "./mailboxRefresh";
import { getNewMailNotifier } from "./newMailNotifier";
import { healOrphanedEnvelopes } from "./orphanHealing";
import { PullAdmission } from "./pullAdmission";
import type { RowMapper, SyncContext } from "./syncContext";
import type { AccountState, FolderIdWalker, SyncEngineDeps } from "./syncEngineDeps";
import { mapSyncFailure } from "./syncFailure";
import { type AccountSyncStatus, type SyncStatusListener, SyncStatusBus } from "./syncStatus";
import { armWatchdog } from "./watchdog";

export const ORPHAN_SWEEP_LIMIT = 200;
export const BOOTSTRAP_ALL_CONCURRENCY = 3;

export interface BodyCatchUpOptions {
  minReceivedAt: number;
  limit: number;
  batchSize?: number;
  yieldBetweenBatches?: () => Promise<void>;
  shouldContinue?: () => boolean;
}

const ELIGIBLE: AccountState = { needsReconnect: false, locked: false, hasAdapter: true };
const isEligible = (state: AccountState) => !state.needsReconnect && !state.locked && state.hasAdapter;

/** Keeps the local mail store in step with every account's provider; one for the whole page. */
export class SyncEngine {
  private readonly log = createLogger("corvanta.sync");
  private readonly clock: SyncClock;
  private readonly status = new SyncStatusBus();
  private readonly gates: AccountGates;
  private readonly admission: PullAdmission;
  private readonly mailboxes: MailboxRefresher;
  private readonly ctx: SyncContext;
  private readonly folderIds: FolderIdSync;
  private readonly walker: FolderIdWalker;
  private folderIdHooks: FolderIdHooks = {};
  private readonly bootstraps = new Map<string, Promise<void>>();
  private readonly knownAccounts = new Set<string>();
  private readonly sweptAccounts = new Set<string>();
  private coordinator: LifecycleCoordinator | null = null;
  private stopped = false;

  constructor(private readonly deps: SyncEngineDeps) {
    this.clock = deps.clock ?? systemClock;
    this.gates = new AccountGates(this.clock);
    const isStopped = () => this.stopped;
    this.admission = new PullAdmission({
      clock: this.clock,
      admits: (accountId) => this.admits(accountId),
      runningBootstrap: (accountId) => this.bootstraps.get(accountId),
      run: (accountId) => this.runPullCycle(accountId),
      isStopped,
    });
    this.mailboxes = new MailboxRefresher({
      store: deps.db,
      clock: this.clock,
      log: this.log,
      resolver: (accountId) => this.resolve(accountId),
      isStopped,
    });
    this.ctx = {
      store: keepingLocalThreadFlags(deps.db, this.clock),
      bodyHydrator: deps.bodyHydrator,
      clock: this.clock,
      log: this.log,
      signal: deps.barrier?.signal,
      rowsOf: (accountId, emails) => this.rowsOf(accountId, emails),
      rowMapper: (accountId) => this.rowMapper(accountId),
      scheduleMailboxRefresh: (accountId) => this.mailboxes.schedule(accountId),
      notifyNewEmails: (accountId, stubs) => this.notifyNewEmails(accountId, stubs),
      healOrphanedEnvelopes: (accountId, ids) => this.healOrphanedEnvelopes(accountId, ids),
      bootstrap: (accountId) => this.bootstrap(accountId),
    };
    this.folderIds = new FolderIdSync({
      ctx: this.ctx,
      resolve: (accountId) => this.resolve(accountId),
      hooks: () => this.folderIdHooks,
    });
    this.walker = deps.folderIdWalker ?? {
      startInboxWalk: async (accountId) => {
        const inbox = await deps.db.mailboxes.findByRole(accountId, "inbox");
        if (inbox) await this.folderIds.startFolderIdWalk(accountId, inbox.id);
      },
      refreshTrackedFolders: (accountId) => this.folderIds.refreshAfterPull(accountId),
    };
  }

  /** How walks and envelope requests reach the backfill scheduler; set by its wiring. */
  setFolderIdHooks(hooks: FolderIdHooks): void {
    this.folderIdHooks = hooks;
  }

  runBackfillPage(task: BackfillTask): Promise<BackfillPageResult> {
    return runBackfillPage(
      { ctx: this.ctx, resolve: (accountId) => this.resolve(accountId), folderIds: this.folderIds },
      task,
    );
  }

  startFolderIdWalk(accountId: string, mailboxId: string): Promise<void> {
    return this.folderIds.startFolderIdWalk(accountId, mailboxId);
  }

  refreshFolderIds(accountId: string, mailboxId: string): Promise<void> {
    return this.folderIds.refreshFolderIds(accountId, mailboxId);
  }

  /** On every push or poll wake-up. */
  refreshTrackedFolderIds(accountId: string): Promise<void> {
    return this.folderIds.refreshTrackedFolderIds(accountId);
  }

  start(): void {
    if (this.coordinator || this.stopped) return;
    this.coordinator = new LifecycleCoordinator(
      this.deps.powerEvents ?? getPowerEvents(),
      { onSuspend: () => this.suspendAdapters(), onResume: () => this.resumeAccounts() },
      this.clock,
      this.log,
    );
  }

  /** From now on no pull, bootstrap or timer starts: the store is about to close. */
  stop(): void {
    this.stopped = true;
    this.coordinator?.dispose();
    this.coordinator = null;
    this.admission.stop();
    this.mailboxes.stop();
  }

  getStatus(accountId: string): AccountSyncStatus | null {
    return this.status.get(accountId);
  }

  subscribe(listener: SyncStatusListener): () => void {
    return this.status.subscribe(listener);
  }

  /** Resolves when this request's work is done; never rejects for provider failures. */
  pullChanges(accountId: string): Promise<void> {
    return this.admission.request(accountId);
  }

  clearAuthRequired(accountId: string): void {
    if (this.status.get(accountId)?.state === "auth_required") {
      this.status.patch(accountId, { state: "idle", lastError: null });
    }
  }

  resetAuthFailureBreaker(accountId: string): void {
    this.gates.resetAuth(accountId);
  }

  isCircuitOpen(accountId: string): boolean {
    return this.gates.isCircuitOpen(accountId);
  }

  prioritizeBody(accountId: string, emailId: string): void {
    this.deps.bodyHydrator.prioritize(accountId, emailId);
  }

  /** Publishes its outcome, then resolves, or rejects with the cycle's error. */
  async bootstrapFirstPage(accountId: string): Promise<void> {
    if (this.stopped) return;
    if (this.gates.isCircuitOpen(accountId)) {
      this.log.info("[SyncEngine] bootstrapFirstPage gated (circuit open)", { accountId });
      this.status.patch(accountId, { state: "auth_required" });
      return;
    }
    if (this.gates.isParked(accountId)) {
      this.log.info("[SyncEngine] bootstrapFirstPage gated (quota cooldown)", { accountId });
      this.status.patch(accountId, { state: "idle" });
      return;
    }
    const state = await this.accountState(accountId);
    if (!isEligible(state)) {
      this.log.info("[SyncEngine] bootstrapFirstPage gated (not eligible)", { accountId, ...state });
      this.status.patch(accountId, { state: state.needsReconnect ? "auth_required" : "idle" });
      return;
    }
    const running = this.bootstraps.get(accountId);
    if (running) return running;
    if (this.stopped) return;
    const run = this.runFirstPage(accountId).finally(() => this.bootstraps.delete(accountId));
    this.bootstraps.set(accountId, run);
    return run;
  }

  /** Never rejects: the status bus already carries the failure. */
  bootstrap(accountId: string): Promise<void> {
    return this.bootstrapFirstPage(accountId).catch(() => undefined);
  }

  async bootstrapOrPull(accountId: string): Promise<void> {
    if (this.stopped) return;
    const walker = this.walker;
    if ((await this.deps.db.emails.countForAccount(accountId)) === 0) {
      await this.bootstrap(accountId);
      if (this.canWalkFolders(accountId)) {
        await walker.startInboxWalk(accountId).catch((error: unknown) => {
          this.log.warn(`[SyncEngine] folder_id_walk kickoff for ${accountId} failed (non-fatal):`, error);
        });
      }
      return;
    }
    const adapter = this.resolve(accountId);
    if (adapter) await this.mailboxes.refresh(accountId, adapter);
    await this.pullChanges(accountId);
    if (this.canWalkFolders(accountId)) {
      walker.refreshTrackedFolders(accountId).catch((error: unknown) => {
        this.log.warn(`[SyncEngine] folder_id refresh for ${accountId} failed (non-fatal):`, error);
      });
    }
  }

  async bootstrapAll(accountIds: readonly string[]): Promise<void> {
    const queue = [...accountIds];
    const worker = async () => {
      for (let id = queue.shift(); id !== undefined; id = queue.shift()) {
        await this.bootstrapOrPull(id).catch((error: unknown) => {
          this.log.warn(`[SyncEngine] bootstrapAll worker: ${id} failed:`, error);
        });
      }
    };
    const workers = Math.min(BOOTSTRAP_ALL_CONCURRENCY, queue.length);
    await Promise.all(Array.from({ length: workers }, worker));
  }

  async hydrateRoleFolder(accountId: string, mailboxId: string): Promise<void> {
    const adapter = this.resolve(accountId);
    if (adapter && !this.stopped) await loadRoleFolderWindow(this.ctx, accountId, adapter, mailboxId);
  }

  async healOrphanedEnvelopes(accountId: string, ids: readonly string[]): Promise<void> {
    const adapter = this.resolve(accountId);
    if (adapter) await healOrphanedEnvelopes(this.ctx, accountId, adapter, ids);
  }

  /** Queues bodies earlier runs stored without fetching, newest first; returns how many. */
  async seedBodyHydrationCatchUp(options: BodyCatchUpOptions): Promise<number> {
    const batchSize = options.batchSize ?? 75;
    let queued = 0;
    let cursor: { receivedAt: number; id: string } | undefined;
    while (queued < options.limit && !this.stopped) {
      const page = await this.deps.db.emails.listUnhydratedSince(
        options.minReceivedAt,
        Math.min(batchSize, options.limit - queued),
        cursor,
      );
      for (const row of page)
        this.deps.bodyHydrator.enqueue(row.accountId, row.id, -row.receivedAt, row.size);
      queued += page.length;
      const last = page.at(-1);
      if (!last || page.length < batchSize) break;
      cursor = { receivedAt: last.receivedAt, id: last.id };
      if (options.shouldContinue && !options.shouldContinue()) break;
      await options.yieldBetweenBatches?.();
    }
    return queued;
  }

  private resolve(accountId: string): EmailAdapter | null {
    const adapter = this.deps.resolver(accountId);
    if (adapter) this.knownAccounts.add(accountId);
    return adapter;
  }

  private canWalkFolders(accountId: string): boolean {
    const adapter = this.resolve(accountId);
    return adapter !== null && supports(adapter, "listFolderIdsPage");
  }

  private async accountState(accountId: string): Promise<AccountState> {
    return this.deps.getAccountState ? await this.deps.getAccountState(accountId) : ELIGIBLE;
  }

  private async admits(accountId: string): Promise<boolean> {
    if (this.gates.isCircuitOpen(accountId) || this.gates.isParked(accountId)) return false;
    try {
      return isEligible(await this.accountState(accountId));
    } catch (error) {
      // A pull never rejects; an account whose state cannot be read is left alone this time.
      this.log.warn(`[SyncEngine] account state of ${accountId} unreadable; pull skipped`, error);
      return false;
    }
  }

  private async runPullCycle(accountId: string): Promise<void> {
    const adapter = this.resolve(accountId);
    if (!adapter) return;
    this.status.patch(accountId, { state: "syncing", lastError: null });
    const disarm = armWatchdog(this.clock, this.log, accountId, "pullChanges");
    try {
      const result = await runDeltaPull(this.ctx, accountId, adapter);
      this.succeeded(accountId, result === "delta" ? { pendingBodies: 0 } : {});
      if (result === "delta") await this.sweepOrphansOnce(accountId, adapter);
    } catch (error) {
      this.failed(accountId, error);
    } finally {
      disarm();
    }
  }

  private async runFirstPage(accountId: string): Promise<void> {
    try {
      const adapter = this.resolve(accountId);
      if (!adapter) {
        throw new AdapterError("auth", `bootstrapFirstPage: no adapter for account ${accountId}`, {
          provider: "unknown",
        });
      }
      this.status.patch(accountId, { state: "bootstrapping", lastError: null });
      const disarm = armWatchdog(this.clock, this.log, accountId, "bootstrapFirstPage");
      try {
        await this.mailboxes.refresh(accountId, adapter);
        const loaded = await loadFirstInboxPage(this.ctx, accountId, adapter);
        if (loaded === "no inbox") this.status.patch(accountId, { state: "idle", lastSyncedAt: this.now() });
        else this.succeeded(accountId, {}, false);
      } finally {
        disarm();
      }
    } catch (error) {
      this.failed(accountId, error);
      throw error;
    }
  }

  private succeeded(accountId: string, extra: Partial<AccountSyncStatus>, notify = true): void {
    this.status.patch(accountId, { state: "idle", lastSyncedAt: this.now(), ...extra });
    this.gates.resetAuth(accountId);
    if (notify) this.callOut(() => this.deps.onAccountSynced?.(accountId));
  }

  private failed(accountId: string, error: unknown): void {
    const outcome = mapSyncFailure(error);
    this.status.patch(accountId, outcome.patch);
    if (outcome.authFailure) this.gates.recordAuthFailure(accountId);
    if (outcome.cooldownMs !== null) this.gates.park(accountId, outcome.cooldownMs);
    if (outcome.aborted) return;
    if (outcome.recoverable) this.log.info(`[SyncEngine] sync of ${accountId} failed`, error);
    else this.log.error(`[SyncEngine] sync of ${accountId} failed`, error);
  }

  private async sweepOrphansOnce(accountId: string, adapter: EmailAdapter): Promise<void> {
    if (this.sweptAccounts.has(accountId)) return;
    this.sweptAccounts.add(accountId);
    try {
      const ids = await this.deps.db.emails.listMembershipless(accountId, ORPHAN_SWEEP_LIMIT);
      if (ids.length > 0) await healOrphanedEnvelopes(this.ctx, accountId, adapter, ids);
    } catch (error) {
      this.log.warn(`[SyncEngine] orphan sweep of ${accountId} failed`, error);
    }
  }

  private async notabilityContext(accountId: string): Promise<NotabilityContext | undefined> {
    const account = await this.deps.db.accounts.get(accountId);
    if (!account) return undefined;
    const contactEmails = (await this.deps.contactEmailsLookup?.get(accountId)) ?? new Set<string>();
    return { accountEmail: account.email, contactEmails };
  }

  private async rowMapper(accountId: string): Promise<RowMapper> {
    const ctx = await this.notabilityContext(accountId);
    return (emails) => emailsToRows(emails, ctx, this.clock.now());
  }

  private async rowsOf(accountId: string, emails: readonly (EmailStub | Email)[]): Promise<EmailRow[]> {
    return (await this.rowMapper(accountId))(emails);
  }

  private notifyNewEmails(accountId: string, stubs: readonly EmailStub[]): void {
    const notify = this.deps.onNewEmails ?? ((id, found) => getNewMailNotifier().onNewEmails(id, found));
    this.callOut(() => notify(accountId, stubs));
  }

  /** A listener outside the engine can never fail a pull. */
  private callOut(run: () => unknown): void {
    try {
      void Promise.resolve(run()).catch(() => undefined);
    } catch {
      // ignored on purpose
    }
  }

  private async accountsForPower(): Promise<string[]> {
    const listed = (await this.deps.listAccountIds?.()) ?? [];
    return [...new Set([...listed, ...this.knownAccounts])];
  }

  private async suspendAdapters(): Promise<void> {
    const ids = await this.accountsForPower();
    await Promise.allSettled(ids.map((id) => this.deps.resolver(id)?.onSuspend?.()));
  }

  private async resumeAccounts(): Promise<void> {
    const ids = await this.accountsForPower();
    await Promise.all(
      ids.map(async (id) => {
        if (this.stopped || !isEligible(await this.accountState(id))) return;
        await this.deps
          .resolver(id)
          ?.onResume?.()
          .catch(() => undefined);
        await this.pullChanges(id);
      }),
    );
  }

  private now(): Date {
    return new Date(this.clock.now());
  }
}
