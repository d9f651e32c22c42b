import type { VaultDelta, VaultSnapshot } from "@corvanta/core/platform/vault/vaultRecords";

import { ensureVaultSession } from "./vaultSession";

export type VaultPullResult = VaultSnapshot | VaultDelta;

export interface VaultPullState {
  /** The last vault version seen by a pull; 0 asks for a full snapshot. */
  cursor: number;
  lastSyncedAt: number | null;
  lastError: string | null;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

let state: VaultPullState = { cursor: 0, lastSyncedAt: null, lastError: null };
let inFlight: Promise<VaultPullResult | null> | null = null;

export const isVaultSnapshot = (pull: VaultPullResult): pull is VaultSnapshot => "accounts" in pull;

async function fetchPull(): Promise<VaultPullResult | null> {
  const { client } = ensureVaultSession();
  try {
    let result: VaultPullResult | null;
    if (state.cursor === 0) {
      result = await client.getSnapshot();
      state.cursor = result.vaultVersion;
    } else {
      result = await client.getDelta(state.cursor);
      if (result) state.cursor = result.vaultVersion;
    }
    state.lastSyncedAt = Date.now();
    state.lastError = null;
    return result;
  } catch (error) {
    state.lastError = messageOf(error);
    throw error;
  }
}

/**
 * A snapshot at the first pull of a session, a delta after it, null when nothing changed. One pull at a
 * time: a second caller shares the pull in flight, so two applies never see the same records twice.
 */
export function pullVaultNow(): Promise<VaultPullResult | null> {
  inFlight ??= fetchPull().finally(() => {
    inFlight = null;
  });
  return inFlight;
}

/** A full snapshot (after any pull in flight); later pulls read deltas from its version. */
export async function pullVaultSnapshot(): Promise<VaultSnapshot> {
  await waitForInFlightPull();
  state.cursor = 0;
  const result = await pullVaultNow();
  if (!result || !isVaultSnapshot(result))
    throw new Error("pullVaultSnapshot: the vault answered no snapshot");
  return result;
}

export const getLastVaultVersion = (): number => state.cursor;

/** The next pull reads everything again: records skipped by an incomplete apply are not lost. */
export function forceSnapshotOnNextPull(): void {
  state.cursor = 0;
}

/** Settles when the pull in flight, if any, settles; never rejects. */
export async function waitForInFlightPull(): Promise<void> {
  await inFlight?.catch(() => undefined);
}

export const getVaultPullState = (): Readonly<VaultPullState> => ({ ...state });

/** Sign-out: the next user starts from a snapshot. */
export function resetVaultPullForSignOut(): void {
  state = { cursor: 0, lastSyncedAt: null, lastError: null };
  inFlight = null;
}
