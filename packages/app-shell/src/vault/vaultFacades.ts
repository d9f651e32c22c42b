import { loudSlot } from "@corvanta/core/platform/serviceRegistry";

import type { VaultPullResult } from "./vaultPull";

export interface VaultApplyOptions {
  /** Apply only this account: other tombstones, absences and settings are left alone. */
  targetAccountId?: string;
}

export type PullVault = () => Promise<VaultPullResult | null>;
export type ApplyVaultPullToStore = (payload: VaultPullResult, options?: VaultApplyOptions) => Promise<void>;
export type RunFirstSync = () => Promise<void>;

const pullSlot = loudSlot<PullVault>("pullVault", "registerPullVault");
const applySlot = loudSlot<ApplyVaultPullToStore>("applyVaultPullToStore", "registerApplyVaultPullToStore");
const firstSyncSlot = loudSlot<RunFirstSync>("runFirstSync", "registerRunFirstSync");

export const registerPullVault = pullSlot.register;
export const registerApplyVaultPullToStore = applySlot.register;
export const registerRunFirstSync = firstSyncSlot.register;

/** A snapshot, a delta, or null when the vault has nothing new. */
export const pullVault: PullVault = () => pullSlot.get()();
export const applyVaultPullToStore: ApplyVaultPullToStore = (payload, options) =>
  applySlot.get()(payload, options);
export const runFirstSync: RunFirstSync = () => firstSyncSlot.get()();
