import { createLogger } from "@corvanta/core/observability/logger";

type ApplyCompleteListener = () => void;

const log = createLogger("corvanta.vault.apply");

interface ApplyRunState {
  /** Every account record of some apply was decrypted and applied. */
  completeApplied: boolean;
  /** IMAP accounts whose record was sent once to gain its server settings. */
  upgradedImapIds: Set<string>;
}

let run: ApplyRunState = { completeApplied: false, upgradedImapIds: new Set() };
let queue: Promise<unknown> = Promise.resolve();
const completeListeners = new Set<ApplyCompleteListener>();

export const hasCompleteVaultApply = (): boolean => run.completeApplied;

export function markCompleteVaultApply(): void {
  run.completeApplied = true;
}

/** True the first time for an account in this run. */
export function claimImapRecordUpgrade(accountId: string): boolean {
  if (run.upgradedImapIds.has(accountId)) return false;
  run.upgradedImapIds.add(accountId);
  return true;
}

/** Applies run one after another: two callers of one pull never both add an account. */
export function serializeVaultApply<T>(apply: () => Promise<T>): Promise<T> {
  const next = queue.then(apply, apply);
  queue = next.catch(() => undefined);
  return next;
}

/** Told after every apply, complete or not. */
export function subscribeVaultApplyComplete(listener: ApplyCompleteListener): () => void {
  completeListeners.add(listener);
  return () => void completeListeners.delete(listener);
}

export function notifyVaultApplyComplete(): void {
  for (const listener of [...completeListeners]) {
    try {
      listener();
    } catch (error) {
      log.warn(`[vaultApply] apply-complete listener threw: ${String(error)}`);
    }
  }
}

/** Sign-out: the next user's first apply is again the run's first. */
export function resetVaultApplyRun(): void {
  run = { completeApplied: false, upgradedImapIds: new Set() };
}
