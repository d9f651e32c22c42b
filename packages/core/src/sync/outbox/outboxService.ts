import { AdapterError } from "../../adapters/adapterError";
import type { EmailAdapter } from "../../adapters/emailAdapter";
import { headerMessageId } from "../../mail/messageId";
import type { DraftEmail } from "../../models/draft";
import { nullPowerEvents, type PowerEvents } from "../../platform/powerEvents";
import type { SecretStorage } from "../../platform/secretStorage/secretStorage";
import { systemClock, type SyncClock } from "../clock";
import { generateOutboxMessageId } from "./outboxMessageId";
import type { OutboxRecord, OutboxStore } from "./outboxStore";
import { withSendDeadline, type DetachedSend } from "./sendDeadline";
import {
  assertNotPlaintextSecureSend,
  secureNoticeDraft,
  securePasswordName,
  secureResultName,
  stashSecurePassword,
  withSecurePassword,
  type SecureSendOutboxDeps,
} from "./secureSend";

export interface OutboxServiceOptions {
  db: OutboxStore;
  resolveAdapter(accountId: string): EmailAdapter | null | undefined;
  secureSend?: SecureSendOutboxDeps;
  /** Holds secure-send passwords while their messages wait. */
  secrets?: SecretStorage;
  powerEvents?: PowerEvents;
  clock?: SyncClock;
  maxAttempts?: number;
  sendTimeoutMs?: number;
  baseBackoffMs?: number;
  maxBackoffMs?: number;
  scheduledTickMs?: number;
  offlineFallbackMs?: number;
  onSendFailedHard?(accountId: string, error: string): void | Promise<void>;
  onSendSucceeded?(accountId: string, draft: DraftEmail): void | Promise<void>;
}

type Outcome = "done" | "rowDeferred" | "accountDeferred";

interface AccountState {
  draining: Promise<void> | null;
  again: boolean;
  retryTimer: unknown;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

function draftOf(row: OutboxRecord): DraftEmail {
  const draft = row.draft;
  if (draft === null || typeof draft !== "object" || Array.isArray(draft)) {
    throw new Error(`outbox row ${row.id} holds no draft`);
  }
  return draft as DraftEmail;
}

/**
 * Sends queued mail in the background, one message at a time per account:
 * a crash, a hung socket or a lost network neither loses a message nor, where
 * the adapter can look a sent message up, sends it twice.
 */
export class OutboxService {
  private readonly clock: SyncClock;
  private readonly power: PowerEvents;
  private readonly maxAttempts: number;
  private readonly sendTimeoutMs: number;
  private readonly baseBackoffMs: number;
  private readonly maxBackoffMs: number;
  private readonly scheduledTickMs: number;
  private readonly offlineFallbackMs: number;
  private running = false;
  private readonly accounts = new Map<string, AccountState>();
  private readonly parked = new Set<string>();
  /** Rows in back-off: not due before `at`, whatever wakes the drain. */
  private readonly notBefore = new Map<number, { accountId: string; at: number }>();
  private readonly detached = new Map<number, DetachedSend>();
  private offlineFallback: unknown = null;
  private tickTimer: unknown = null;
  private unsubscribers: Array<() => void> = [];

  constructor(private readonly options: OutboxServiceOptions) {
    this.clock = options.clock ?? systemClock;
    this.power = options.powerEvents ?? nullPowerEvents;
    this.maxAttempts = options.maxAttempts ?? 5;
    this.sendTimeoutMs = options.sendTimeoutMs ?? 120_000;
    this.baseBackoffMs = options.baseBackoffMs ?? 30_000;
    this.maxBackoffMs = options.maxBackoffMs ?? 300_000;
    this.scheduledTickMs = options.scheduledTickMs ?? 30_000;
    this.offlineFallbackMs = options.offlineFallbackMs ?? 600_000;
  }

  /**
   * Queues a message; the row's insert wakes the drain. The draft keeps a
   * Message-ID fit for a header, else gets one that every retry reuses.
   */
  async enqueue(accountId: string, draft: DraftEmail, scheduledSendAt?: Date | null): Promise<number> {
    const messageId = headerMessageId(draft.messageId) ?? generateOutboxMessageId(this.clock.now());
    const stored = await stashSecurePassword({ ...draft, messageId }, this.options.secrets);
    try {
      return await this.options.db.outbox.enqueue({
        accountId,
        draft: stored,
        scheduledSendAt: scheduledSendAt ? scheduledSendAt.getTime() : null,
      });
    } catch (error) {
      if (stored.secureSendIntended) await this.forgetSecurePassword(stored);
      throw error;
    }
  }

  async start(): Promise<void> {
    if (this.running) return;
    this.running = true;
    this.unsubscribers = [
      this.options.db.events.subscribe((event) => {
        if (event.kind === "outbox" && event.accountId) void this.drainAccount(event.accountId);
      }),
      this.power.on("online", () => this.drainParked()),
    ];
    this.armTick();
    await this.options.db.outbox.recoverSending();
    const accounts = await this.options.db.accounts.listAll();
    // Started, not awaited: a hung send must not hold up the page's start.
    for (const account of accounts) void this.drainAccount(account.id);
    void this.checkScheduled();
  }

  stop(): void {
    this.running = false;
    for (const unsubscribe of this.unsubscribers.splice(0)) unsubscribe();
    this.clock.clearTimeout(this.tickTimer);
    this.clock.clearTimeout(this.offlineFallback);
    this.tickTimer = null;
    this.offlineFallback = null;
    for (const state of this.accounts.values()) this.clock.clearTimeout(state.retryTimer);
    this.parked.clear();
  }

  /** One drain per account at a time; a request during a drain runs it once more after. */
  drainAccount(accountId: string): Promise<void> {
    if (!this.running) return Promise.resolve();
    const state = this.stateOf(accountId);
    if (state.draining) {
      state.again = true;
      return state.draining;
    }
    state.draining = (async () => {
      try {
        do {
          state.again = false;
          await this.drainOnce(accountId);
        } while (state.again && this.running);
      } catch (error) {
        // The store failed under the drain; the next event, tick or retry drains again.
        console.error(`[outboxService] drain for ${accountId} failed:`, error);
      } finally {
        state.draining = null;
      }
    })();
    return state.draining;
  }

  /**
   * The user asked for this row now (the outbox screen's Send Again): its
   * back-off ends and its account's queue drains at once.
   */
  retryNow(rowId: number, accountId: string): Promise<void> {
    this.notBefore.delete(rowId);
    return this.drainAccount(accountId);
  }

  private stateOf(accountId: string): AccountState {
    let state = this.accounts.get(accountId);
    if (!state) {
      state = { draining: null, again: false, retryTimer: null };
      this.accounts.set(accountId, state);
    }
    return state;
  }

  private isDue(row: OutboxRecord, now: number): boolean {
    if (row.scheduledSendAt !== null && row.scheduledSendAt > now) return false;
    return (this.notBefore.get(row.id)?.at ?? 0) <= now;
  }

  private async drainOnce(accountId: string): Promise<void> {
    // A parked account waits for the network ("online" or the fallback timer), not for its own writes.
    if (this.parked.has(accountId)) return;
    try {
      await this.sendDueRows(accountId);
    } finally {
      this.armRetry(accountId);
    }
  }

  /** The account's retry timer, at the end of its earliest back-off. */
  private armRetry(accountId: string): void {
    const state = this.stateOf(accountId);
    this.clock.clearTimeout(state.retryTimer);
    state.retryTimer = null;
    const now = this.clock.now();
    const waits = [...this.notBefore.values()].filter(
      (entry) => entry.accountId === accountId && entry.at > now,
    );
    if (!this.running || waits.length === 0) return;
    const at = Math.min(...waits.map((entry) => entry.at));
    state.retryTimer = this.clock.setTimeout(() => {
      state.retryTimer = null;
      if (this.running) void this.drainAccount(accountId);
    }, at - now);
  }

  private async sendDueRows(accountId: string): Promise<void> {
    const deferred = new Set<number>();
    while (this.running) {
      const now = this.clock.now();
      const rows = await this.options.db.outbox.listPending(accountId);
      const row = rows.find((candidate) => !deferred.has(candidate.id) && this.isDue(candidate, now));
      if (!row) return;
      let outcome: Outcome;
      try {
        outcome = await this.process(row);
      } catch (error) {
        console.error(`[outboxService] drain for ${accountId} row=${row.id} failed unexpectedly:`, error);
        try {
          await this.options.db.outbox.markFailedHard(row.id, messageOf(error));
        } catch (markError) {
          console.error(`[outboxService] markFailedHard for row=${row.id} itself failed:`, markError);
          return;
        }
        continue;
      }
      if (outcome === "accountDeferred") return;
      if (outcome === "rowDeferred") deferred.add(row.id);
    }
  }

  private async process(row: OutboxRecord): Promise<Outcome> {
    const adapter = this.options.resolveAdapter(row.accountId);
    if (!adapter) return "accountDeferred";
    if (!this.power.isOnline()) {
      this.park(row.accountId);
      return "accountDeferred";
    }
    const draft = draftOf(row);
    const earlier = this.detached.get(row.id);
    if (earlier && !earlier.settled) return "rowDeferred";
    this.detached.delete(row.id);
    if (earlier?.succeeded) {
      // The send that timed out went through after all.
      await this.succeeded(row, draft);
      return "done";
    }
    if (row.attempts > 0 && adapter.findSentByMessageId && draft.messageId) {
      try {
        if (await adapter.findSentByMessageId(draft.messageId)) {
          await this.remove(row, draft);
          return "done";
        }
      } catch (error) {
        console.warn(
          `[outboxService] findSentByMessageId failed for row=${row.id}; proceeding with send:`,
          error,
        );
      }
    }
    await this.options.db.outbox.markSending(row.id);
    const attempts = row.attempts + 1;
    try {
      const outgoing = await withSecurePassword(draft, this.options.secrets);
      assertNotPlaintextSecureSend(outgoing, row.id);
      await this.sendWithDeadline(row, outgoing, adapter);
    } catch (error) {
      return this.failed(row, attempts, error);
    }
    await this.succeeded(row, draft);
    return "done";
  }

  /** The send under its deadline; a late outcome is kept for the row's next turn. */
  private sendWithDeadline(row: OutboxRecord, draft: DraftEmail, adapter: EmailAdapter): Promise<void> {
    const send = (async () => {
      const outgoing = await secureNoticeDraft(draft, row.accountId, this.options.secureSend);
      await adapter.sendEmail(outgoing);
    })();
    return withSendDeadline(
      send,
      this.clock,
      this.sendTimeoutMs,
      (late) => this.detached.set(row.id, late),
      () => void this.drainAccount(row.accountId),
    );
  }

  private async succeeded(row: OutboxRecord, draft: DraftEmail): Promise<void> {
    try {
      await this.options.onSendSucceeded?.(row.accountId, draft);
    } catch (error) {
      // The message went out: a failing after-effect must never lead to a second send.
      console.warn(`[outboxService] onSendSucceeded for row=${row.id} failed:`, error);
    }
    await this.remove(row, draft);
  }

  private async remove(row: OutboxRecord, draft: DraftEmail): Promise<void> {
    this.notBefore.delete(row.id);
    await this.options.db.outbox.deleteSent(row.id);
    if (draft.secureSendIntended) await this.forgetSecurePassword(draft);
  }

  /** The password and any upload's link secret leave with the row. */
  private async forgetSecurePassword(draft: DraftEmail): Promise<void> {
    const { messageId } = draft;
    const secrets = this.options.secrets;
    if (!messageId || !secrets) return;
    for (const name of [securePasswordName(messageId), secureResultName(messageId)]) {
      await secrets.remove(name).catch((error: unknown) => {
        console.warn("[outboxService] could not remove a secure-send secret:", error);
      });
    }
  }

  private async failed(row: OutboxRecord, attempts: number, error: unknown): Promise<Outcome> {
    const message = messageOf(error);
    const where = `row=${row.id} account=${row.accountId}`;
    if (error instanceof AdapterError && error.category === "offline") {
      console.warn(`[outboxService] send ${where} parked offline (attempt ${attempts}): ${message}`);
      await this.options.db.outbox.returnToPending(row.id, message);
      this.park(row.accountId);
      return "accountDeferred";
    }
    if (attempts >= this.maxAttempts) {
      console.error(`[outboxService] send ${where} FAILED HARD after ${attempts} attempts: ${message}`);
      this.notBefore.delete(row.id);
      await this.options.db.outbox.markFailedHard(row.id, message);
      try {
        await this.options.onSendFailedHard?.(row.accountId, message);
      } catch (callbackError) {
        console.warn("[outboxService] onSendFailedHard failed:", callbackError);
      }
      return "done";
    }
    const backoffMs = Math.min(this.baseBackoffMs * 2 ** attempts, this.maxBackoffMs);
    this.notBefore.set(row.id, { accountId: row.accountId, at: this.clock.now() + backoffMs });
    await this.options.db.outbox.returnToPending(row.id, message);
    console.warn(
      `[outboxService] send ${where} attempt ${attempts}/${this.maxAttempts} failed (retry in ${Math.round(backoffMs / 1000)}s): ${message}`,
    );
    return "rowDeferred";
  }

  private park(accountId: string): void {
    this.parked.add(accountId);
    if (this.offlineFallback !== null) return;
    this.offlineFallback = this.clock.setTimeout(() => {
      this.offlineFallback = null;
      this.drainParked();
    }, this.offlineFallbackMs);
  }

  private drainParked(): void {
    this.clock.clearTimeout(this.offlineFallback);
    this.offlineFallback = null;
    const accounts = [...this.parked];
    this.parked.clear();
    for (const accountId of accounts) void this.drainAccount(accountId);
  }

  private armTick(): void {
    this.tickTimer = this.clock.setTimeout(() => {
      if (!this.running) return;
      this.armTick();
      void this.checkScheduled();
    }, this.scheduledTickMs);
  }

  /** Drains every account that has a scheduled message due. */
  private async checkScheduled(): Promise<void> {
    try {
      const due = await this.options.db.outbox.listDueScheduled(this.clock.now());
      await Promise.all([...new Set(due.map((row) => row.accountId))].map((id) => this.drainAccount(id)));
    } catch (error) {
      console.warn("[outboxService] scheduled-send check failed:", error);
    }
  }
}
