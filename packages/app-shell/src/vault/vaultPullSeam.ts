import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { VaultDelta, VaultSnapshot } from "@corvanta/core/platform/vault/vaultRecords";

export type VaultPullPayload = VaultSnapshot | VaultDelta;

/** What recovery, push events and the remote-add banner need of the vault's pull and apply. */
export interface VaultPullAndApply {
  pull(): Promise<VaultPullPayload | null>;
  apply(payload: VaultPullPayload, options?: { targetAccountId?: string }): Promise<unknown>;
  /** The next pull reads a full snapshot, not a delta past records seen before. */
  forceSnapshotOnNextPull(): void;
}

const slot = quietSlot<VaultPullAndApply | null>("registerVaultPullAndApply", null);

export const registerVaultPullAndApply = (next: VaultPullAndApply): void => slot.register(next);
export const currentVaultPullAndApply = (): VaultPullAndApply | null => slot.get();

/** Pulls and applies what is new; nothing while no vault pull is registered. */
export async function pullAndApplyVault(options: { snapshot?: boolean } = {}): Promise<void> {
  const vault = slot.get();
  if (!vault) throw new Error("no vault pull registered");
  if (options.snapshot) vault.forceSnapshotOnNextPull();
  const payload = await vault.pull();
  if (payload) await vault.apply(payload);
}
