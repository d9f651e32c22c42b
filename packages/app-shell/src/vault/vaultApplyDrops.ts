import { createLogger } from "@corvanta/core/observability/logger";
import { captureMessage } from "@corvanta/core/observability/telemetry";

export type VaultApplyDropReason =
  | "tombstoned-and-upserted"
  | "pending-local-delete"
  | "device-only-deleted"
  | "merge-failed"
  | "persist-failed-healthy"
  | "cross-device-gated"
  | "persist-failed-calendar"
  | "persist-failed-locked"
  | "persist-failed-adapter-error"
  | "persist-failed-happy-path"
  | "persist-failed-proton"
  | "vault-locked-deferred";

export interface VaultApplyDropRecord {
  accountId: string;
  accountProvider: string;
  reason: VaultApplyDropReason;
  at: number;
}

export const VAULT_APPLY_DROPS_KEPT = 64;

type DropListener = (record: VaultApplyDropRecord) => void;

const log = createLogger("corvanta.vault.apply");

// One record per account id, oldest first: a newer drop of the same account replaces its record.
const drops = new Map<string, VaultApplyDropRecord>();
const listeners = new Set<DropListener>();

/** Notes why a vault record did not become an account here, for the shell's prompts and the log. */
export function recordVaultApplyDrop(
  accountId: string,
  accountProvider: string,
  reason: VaultApplyDropReason,
  now: number = Date.now(),
): void {
  const record: VaultApplyDropRecord = { accountId, accountProvider, reason, at: now };
  drops.delete(accountId);
  if (drops.size >= VAULT_APPLY_DROPS_KEPT) {
    const oldest = drops.keys().next().value;
    if (oldest !== undefined) drops.delete(oldest);
  }
  drops.set(accountId, record);
  const line = `[vaultApply] dropped account ${accountId} (provider=${accountProvider}) reason=${reason}`;
  if (reason === "vault-locked-deferred") log.info(line);
  else log.warn(line);
  captureMessage("vault.apply.drop", reason === "vault-locked-deferred" ? "info" : "warning", {
    tags: { reason, accountProvider },
  });
  for (const listener of [...listeners]) {
    try {
      listener(record);
    } catch (error) {
      log.warn(`[vaultApply] drop listener threw: ${String(error)}`);
    }
  }
}

/** Newest first. */
export const getVaultApplyDrops = (): VaultApplyDropRecord[] => [...drops.values()].reverse();

export function subscribeVaultApplyDrops(listener: DropListener): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/** A deferred record applied after an unlock no longer waits. */
export function clearVaultApplyDrop(accountId: string): void {
  drops.delete(accountId);
}

export const hasVaultLockedDeferredDrop = (): boolean =>
  [...drops.values()].some((record) => record.reason === "vault-locked-deferred");

/** Sign-out: the next user's prompts start empty. */
export function resetVaultApplyDrops(): void {
  drops.clear();
}
