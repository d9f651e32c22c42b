import { createLogger } from "@corvanta/core/observability/logger";
import {
  listBackendAccountIds,
  type BackendAccountsSummary,
} from "@corvanta/core/platform/backend/backendAccounts";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { systemClock, type SyncClock } from "@corvanta/core/sync/clock";

import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";
import { partitionStaleAccounts } from "./partitionStaleAccounts";

/** How long the account list must stay unchanged before the sweep asks the backend. */
export const STALE_SWEEP_QUIET_MS = 5_000;

export interface StaleSweepDeps {
  clock?: SyncClock;
  sessionToken?: () => Promise<string | null>;
  listAccounts?: (input: { sessionToken: string }) => Promise<BackendAccountsSummary | null>;
}

const log = createLogger("corvanta.accounts");

// Once per run: a remount of the shell does not sweep again.
let sweptThisRun = false;

export function resetStaleSweepForTests(): void {
  sweptThisRun = false;
}

const ready = (): boolean => {
  const inbox = useInboxStore.getState();
  return (
    inbox.firstSyncCompleted && inbox.accounts.length > 0 && useAuthStore.getState().vaultLockReason === null
  );
};

async function sweep(deps: Required<StaleSweepDeps>): Promise<void> {
  const sessionToken = await deps.sessionToken().catch(() => null);
  if (!sessionToken) return;
  const backend = await deps.listAccounts({ sessionToken });
  if (!backend) {
    // Offline or refused: nothing is flagged, and a later change may try again.
    sweptThisRun = false;
    return;
  }
  const store = useInboxStore.getState();
  const partition = partitionStaleAccounts(store.accounts, backend);
  for (const id of partition.drifted)
    log.info(`[staleSweep] account ${id} is held by the backend under another id; keeping the local id`);
  for (const id of partition.orphanedDuplicates) {
    log.info(`[staleSweep] removing orphaned duplicate ${id} from this device`);
    await store.removeAccountFromDeviceOnly(id, { skipDeviceOnlyGate: true, silent: true });
  }
  for (const id of partition.unrecoverableOrphans) {
    log.info(`[staleSweep] removing ${id} from this device: the backend no longer holds its tokens`);
    await store.removeAccountFromDeviceOnly(id, { silent: true });
  }
  for (const id of partition.stale) {
    log.warn(`[staleSweep] account ${id} is unknown to the backend; asking the user to reconnect it`);
    useInboxStore.getState().setAccountNeedsReconnect(id, true);
  }
}

/**
 * Watches the stores and sweeps once the first sync is done, an account
 * exists, the vault is not locked and the account list has been quiet for
 * 5 s. Answers the function that stops watching.
 */
export function startStaleAccountSweep(options: StaleSweepDeps = {}): () => void {
  const deps: Required<StaleSweepDeps> = {
    clock: options.clock ?? systemClock,
    sessionToken: options.sessionToken ?? loadSessionToken,
    listAccounts: options.listAccounts ?? listBackendAccountIds,
  };
  let timer: unknown = null;
  const cancel = () => {
    if (timer !== null) deps.clock.clearTimeout(timer);
    timer = null;
  };
  const fire = () => {
    timer = null;
    if (sweptThisRun || !ready()) return;
    sweptThisRun = true;
    // A failed attempt waits for the next change of the accounts, never a timer of its own.
    void sweep(deps).catch((error: unknown) => {
      sweptThisRun = false;
      log.warn(`[staleSweep] sweep failed: ${error instanceof Error ? error.message : String(error)}`);
    });
  };
  const restart = () => {
    cancel();
    if (!sweptThisRun && ready()) timer = deps.clock.setTimeout(fire, STALE_SWEEP_QUIET_MS);
  };
  const unsubscribeInbox = useInboxStore.subscribe((state, previous) => {
    if (state.accounts !== previous.accounts || state.firstSyncCompleted !== previous.firstSyncCompleted)
      restart();
  });
  const unsubscribeAuth = useAuthStore.subscribe((state, previous) => {
    if (state.vaultLockReason !== previous.vaultLockReason) restart();
  });
  restart();
  return () => {
    cancel();
    unsubscribeInbox();
    unsubscribeAuth();
  };
}
