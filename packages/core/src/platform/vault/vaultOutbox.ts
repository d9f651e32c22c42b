import { bytesToHex } from "@noble/hashes/utils.js";

import { createLogger } from "../../observability/logger";
import { sha256Hex } from "../../utils/hashHex";
import { utf8Encode } from "../../utils/utf8";
import { systemClock, type SyncClock } from "../../sync/clock";
import {
  allIssuesAreMutationScoped,
  VaultBatchInvalidError,
  VaultKekVersionStaleError,
} from "./vaultClientErrors";
import { VaultCryptoError } from "./vaultCryptoError";
import type { VaultOutboxOptions } from "./vaultOutboxTypes";
import type { VaultMutation, VaultMutationResult } from "./vaultRecords";

export const COALESCE_MS = 400;
export const RETRY_SCHEDULE_MS = [1_000, 4_000, 16_000, 60_000, 300_000] as const;
export const SETTINGS_KEY = "settings:root";

interface OutboxEntry {
  mutation: VaultMutation;
  enqueuedAt: number;
  attempts: number;
  /** Fresh for every enqueue: the batch's idempotency key is derived from its entries' tokens. */
  token: string;
  persisted: Promise<void>;
}

const log = createLogger("corvanta.vault.outbox");

export function queueKeyOf(mutation: VaultMutation): string {
  if (mutation.op === "upsertAccount") return `upsert:${mutation.account.id}`;
  if (mutation.op === "deleteAccount") return `delete:${mutation.id}`;
  return SETTINGS_KEY;
}

/** The mutation as it may be written down or hashed: an upsert without its credentials. */
export function withoutSecret(mutation: VaultMutation): VaultMutation {
  if (mutation.op !== "upsertAccount") return mutation;
  const { secret, ...account } = mutation.account;
  void secret;
  return { ...mutation, account };
}

export const retryDelayMs = (attempts: number): number =>
  RETRY_SCHEDULE_MS[Math.min(Math.max(attempts, 1), RETRY_SCHEDULE_MS.length) - 1] ?? 300_000;

/** Same entries under the same key version: the same key, whatever the fresh nonces. */
export function batchIdempotencyKey(tokens: readonly string[], kekVersion: number | undefined): string {
  return sha256Hex(utf8Encode(`${[...tokens].sort().join(",")}|kek=${kekVersion ?? "none"}`));
}

const randomToken = (): string => bytesToHex(globalThis.crypto.getRandomValues(new Uint8Array(16)));
const isVaultLocked = (error: unknown): boolean =>
  error instanceof VaultCryptoError && error.reason === "vault-locked";
const isProton = (mutation: VaultMutation): boolean =>
  mutation.op === "upsertAccount" && mutation.account.provider === "proton";

/**
 * Vault mutations waiting to reach the backend: the newest per key, sent in one batch per burst,
 * encrypted just before sending, retried with back-off and kept across restarts (without credentials).
 */
export class VaultOutbox {
  private readonly queue = new Map<string, OutboxEntry>();
  private flushing: Promise<void> | null = null;
  private staleKeyPause = false;
  private firstSyncPause = false;
  private disposed = false;
  private coalesceTimer: unknown = null;
  private retryTimer: unknown = null;

  constructor(
    private readonly options: VaultOutboxOptions,
    private readonly clock: SyncClock = systemClock,
  ) {}

  enqueue(mutation: VaultMutation, restored?: { enqueuedAt: number; attempts: number; token: string }): void {
    const key = queueKeyOf(mutation);
    const entry: OutboxEntry = {
      mutation,
      enqueuedAt: restored?.enqueuedAt ?? this.clock.now(),
      attempts: restored?.attempts ?? 0,
      token: restored?.token ?? randomToken(),
      persisted: Promise.resolve(),
    };
    if (!restored) {
      entry.persisted = this.options.persistence
        .save({
          key,
          op: mutation.op,
          mutationJson: JSON.stringify(withoutSecret(mutation)),
          enqueuedAt: entry.enqueuedAt,
          attempts: 0,
          idempotencyKey: entry.token,
        })
        .catch(() => undefined);
    }
    // Replacing an entry keeps its key's place in the batch order.
    this.queue.set(key, entry);
    this.startCoalescing();
  }

  flushNow(): Promise<void> {
    this.clearTimer("coalesceTimer");
    return this.flush();
  }

  hasPending = (): boolean => this.queue.size > 0;
  pendingCount = (): number => this.queue.size;
  hasPendingSettingsPush = (): boolean => this.queue.has(SETTINGS_KEY);
  hasPendingAccountPush = (id: string): boolean => this.queue.has(`upsert:${id}`);

  pauseUntilFirstSync(): void {
    this.firstSyncPause = true;
  }

  resumeAfterFirstSync(): void {
    this.firstSyncPause = false;
    this.startCoalescing();
  }

  resumeAfterKekRefresh(): void {
    this.staleKeyPause = false;
    this.startCoalescing();
  }

  dispose(): void {
    this.disposed = true;
    this.clearTimer("coalesceTimer");
    this.clearTimer("retryTimer");
    this.queue.clear();
    this.flushing = null;
  }

  /** Replays the rows a previous run left, each upsert with the live account's credentials. */
  async loadPersisted(): Promise<void> {
    const { persistence } = this.options;
    const rows = await persistence.load().catch(() => []);
    for (const row of rows) {
      let mutation: VaultMutation;
      try {
        mutation = JSON.parse(row.mutationJson) as VaultMutation;
      } catch {
        log.warn(`[vaultOutboxPersistence] corrupt mutation_json for key=${row.key}; dropping`);
        await persistence.delete(row.key).catch(() => undefined);
        continue;
      }
      if (mutation.op === "upsertAccount") {
        const secret = await persistence.hydrateUpsertSecret(mutation.account.id).catch(() => null);
        if (!secret) {
          await persistence.delete(row.key).catch(() => undefined);
          continue;
        }
        mutation = { ...mutation, account: { ...mutation.account, secret } };
      }
      // A mutation enqueued since start is newer than the stored one.
      if (this.disposed || this.queue.has(row.key)) continue;
      this.queue.set(row.key, {
        mutation,
        enqueuedAt: row.enqueuedAt,
        attempts: row.attempts,
        token: row.idempotencyKey ?? randomToken(),
        persisted: Promise.resolve(),
      });
    }
    if (this.queue.size > 0) this.startCoalescing();
  }

  private startCoalescing(): void {
    if (this.disposed || this.coalesceTimer !== null || this.flushing) return;
    this.coalesceTimer = this.clock.setTimeout(() => {
      this.coalesceTimer = null;
      void this.flush();
    }, COALESCE_MS);
  }

  private clearTimer(which: "coalesceTimer" | "retryTimer"): void {
    if (this[which] !== null) this.clock.clearTimeout(this[which]);
    this[which] = null;
  }

  private scheduleRetry(entries: readonly OutboxEntry[]): void {
    if (this.disposed || entries.length === 0) return;
    const attempts = Math.max(...entries.map((entry) => entry.attempts));
    this.clearTimer("retryTimer");
    this.retryTimer = this.clock.setTimeout(() => {
      this.retryTimer = null;
      void this.flush();
    }, retryDelayMs(attempts));
  }

  private flush(): Promise<void> {
    if (this.flushing) return this.flushing;
    if (this.staleKeyPause || this.firstSyncPause || this.queue.size === 0 || this.disposed)
      return Promise.resolve();
    const run = this.send().finally(() => {
      if (this.flushing === run) this.flushing = null;
      const idle = this.coalesceTimer === null && this.retryTimer === null;
      if (this.queue.size > 0 && idle) this.startCoalescing();
    });
    this.flushing = run;
    return run;
  }

  private async send(): Promise<void> {
    const snapshot = [...this.queue.entries()];
    const kekVersion = await this.options.kek.getKekVersion();
    const sendable: Array<{ key: string; entry: OutboxEntry; mutation: VaultMutation }> = [];
    const heldBack: OutboxEntry[] = [];
    try {
      for (const [key, entry] of snapshot) {
        let mutation: VaultMutation;
        try {
          mutation = await this.options.transform(entry.mutation);
        } catch (error) {
          // A locked vault holds back the credentials only: deletes and settings still go out.
          if (entry.mutation.op === "upsertAccount" && isVaultLocked(error)) {
            heldBack.push(entry);
            continue;
          }
          throw error;
        }
        if (mutation.op === "upsertAccount" && !mutation.account.secretCiphertext && !isProton(mutation))
          heldBack.push(entry);
        else sendable.push({ key, entry, mutation });
      }
    } catch (error) {
      this.failGenerically(
        snapshot.map(([, entry]) => entry),
        error,
      );
      return;
    }
    if (sendable.length === 0) {
      for (const entry of heldBack) entry.attempts += 1;
      this.scheduleRetry(heldBack);
      return;
    }
    const byToken = [...sendable].sort((a, b) => (a.entry.token < b.entry.token ? -1 : 1));
    const request = {
      idempotencyKey: batchIdempotencyKey(
        sendable.map(({ entry }) => entry.token),
        kekVersion,
      ),
      contentHash: sha256Hex(
        utf8Encode(JSON.stringify(byToken.map(({ entry }) => withoutSecret(entry.mutation)))),
      ),
      mutations: sendable.map(({ mutation }) => mutation),
      ...(kekVersion !== undefined ? { expectedKekVersion: kekVersion } : {}),
    };
    try {
      const response = await this.options.client.batch(request);
      if (this.disposed) return;
      const retry = [...heldBack];
      for (const [index, { key, entry, mutation }] of sendable.entries()) {
        const result = response.results[index];
        if (result && this.handleResult(key, entry, mutation, result)) retry.push(entry);
      }
      for (const entry of heldBack) entry.attempts += 1;
      this.scheduleRetry(retry);
      this.options.onResult({ ok: true, response });
    } catch (error) {
      if (this.disposed) return;
      this.handleFailure(
        sendable,
        snapshot.map(([, entry]) => entry),
        error,
      );
    }
  }

  /** True when the entry stays queued for a retry. */
  private handleResult(
    key: string,
    entry: OutboxEntry,
    mutation: VaultMutation,
    result: VaultMutationResult,
  ): boolean {
    if (!result.ok && "error" in result) {
      if (result.error.code === "empty_ciphertext") {
        entry.attempts += 1;
        // The backend answers a repeated key as it did the first time: the retry needs a key of its own.
        entry.token = randomToken();
        return true;
      }
      if (result.error.code === "unregistered_account" && mutation.op === "upsertAccount") {
        log.warn(
          `[outbox] unregistered_account rejection for ${mutation.account.id} (${mutation.account.provider}) — wiping local entry (stale-state push from prior Corvanta user)`,
        );
        this.options.onUnregisteredAccount(mutation.account);
      }
    }
    this.removeIfSame(key, entry);
    return false;
  }

  /** Only this very entry: an edit enqueued under the key during the send survives. */
  private removeIfSame(key: string, entry: OutboxEntry): void {
    if (this.queue.get(key) !== entry) return;
    this.queue.delete(key);
    void entry.persisted.then(() => this.options.persistence.delete(key)).catch(() => undefined);
  }

  private handleFailure(
    sent: ReadonlyArray<{ key: string; entry: OutboxEntry }>,
    snapshot: readonly OutboxEntry[],
    error: unknown,
  ): void {
    if (error instanceof VaultKekVersionStaleError) {
      // Nothing more until the next sign-in re-encrypts under the current key.
      this.staleKeyPause = true;
      this.options.onResult({ ok: false, error });
      this.options.kek.onKekStale(error);
      return;
    }
    if (error instanceof VaultBatchInvalidError && allIssuesAreMutationScoped(error)) {
      for (const { key, entry } of sent) this.removeIfSame(key, entry);
      const first = error.issues[0];
      log.warn(
        `[outbox] batch rejected as structurally invalid (${error.issues.length} issue(s)); quarantining ${sent.length} mutation(s) instead of retrying. first: ${first?.path} - ${first?.message}`,
      );
      this.options.onResult({ ok: false, error });
      return;
    }
    this.failGenerically(snapshot, error);
  }

  private failGenerically(snapshot: readonly OutboxEntry[], error: unknown): void {
    for (const entry of snapshot) entry.attempts += 1;
    this.options.onResult({ ok: false, error });
    this.scheduleRetry(snapshot);
  }
}
