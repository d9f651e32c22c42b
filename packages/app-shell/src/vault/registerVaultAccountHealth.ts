import { breadcrumb } from "@corvanta/core/observability/telemetry";
import type {
  BreadcrumbCategory,
  TelemetryAttributes,
} from "@corvanta/core/observability/telemetryVocabulary";

import { registerRemoteAccountFetcher } from "../components/banners/RemoteAccountAddBanner";
import { registerVaultStatusSource } from "../screens/Inbox/TopBar/vaultStatus";
import { registerShellHooks } from "../shells/shellSlots";
import { findEntry } from "../stores/inbox/accountRegistryModel";
import { registerInboxNeighbours } from "../stores/inbox/inboxNeighbours";
import { useInboxStore } from "../stores/inboxStore";
import { isInReconnectCooldown, stampReconnectCooldown } from "./reconnectCooldown";
import { useStaleAccountSweep } from "./useStaleAccountSweep";
import { useVaultPush } from "./useVaultPush";
import { applyVaultPullToStore, pullVault } from "./vaultFacades";
import { forceSnapshotOnNextPull } from "./vaultPull";
import { currentVaultPullAndApply, pullAndApplyVault, registerVaultPullAndApply } from "./vaultPullSeam";
import {
  attemptVaultRecovery,
  createVaultRecovery,
  registerVaultRecoveryImplementation,
} from "./vaultRecovery";
import { createVaultStatusSource } from "./vaultStatusSource";

let registered = false;

/**
 * What keeps the device's accounts in step with the backend between pulls: the
 * reconnect cooldown and the vault recovery for the store's failure handlers,
 * the stale sweep and the push events for the shells, and the top bar's
 * remote-add banner and vault line.
 */
export function registerVaultAccountHealth(): void {
  if (registered) return;
  registered = true;
  registerVaultPullAndApply({ pull: pullVault, apply: applyVaultPullToStore, forceSnapshotOnNextPull });
  registerVaultRecoveryImplementation(
    createVaultRecovery({
      pull: async () => (await currentVaultPullAndApply()?.pull()) ?? null,
      apply: async (payload, options) => currentVaultPullAndApply()?.apply(payload, options),
      forceSnapshotOnNextPull: () => currentVaultPullAndApply()?.forceSnapshotOnNextPull(),
      accountOf: (accountId) => findEntry(useInboxStore.getState().accounts, accountId)?.account,
    }),
  );
  registerInboxNeighbours({
    attemptVaultRecovery,
    startReconnectCooldown: stampReconnectCooldown,
    inReconnectCooldown: isInReconnectCooldown,
    // The handlers' "reconnect-cooldown suppressed flipper" and the like reach the telemetry trail.
    breadcrumb: (category, message, data) =>
      breadcrumb(category as BreadcrumbCategory, message, data as TelemetryAttributes | undefined),
  });
  registerShellHooks("desktop", useStaleAccountSweep);
  registerShellHooks("inbox", useVaultPush);
  // Approved accounts may lie behind the cursor already: read them from a snapshot.
  registerRemoteAccountFetcher(() => pullAndApplyVault({ snapshot: true }));
  registerVaultStatusSource(createVaultStatusSource());
}
