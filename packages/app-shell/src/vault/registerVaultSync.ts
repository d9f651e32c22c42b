import { createLogger } from "@corvanta/core/observability/logger";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import {
  claimAccountsForCurrentUser,
  providerNeedsRegistryClaim,
} from "@corvanta/core/platform/backend/accountClaims";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { registerAccountVaultSync } from "@corvanta/core/platform/tokenStore/accountVaultSync";
import { subscribeVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";

import { registerSettingsVaultBridge } from "../settings/settingsVaultBridge";
import { registerVaultFlusher } from "../startup/syncSeams";
import { registerAuthLifecycleHooks } from "../stores/auth/authHooks";
import { useAuthStore } from "../stores/authStore";
import { initVaultApply } from "./vaultApplyInit";
import { enqueueSettingsPatch, pushAccount, registerPushSettings } from "./vaultPush";
import {
  currentVaultOutbox,
  ensureVaultSession,
  flushVault,
  resetVaultBridgeForSignOut,
  resumeVaultOutbox,
} from "./vaultSession";

const log = createLogger("corvanta.vault.sync");

const isSignedIn = (): boolean => useAuthStore.getState().status === "signed-in";

// Accounts registered with the backend in this session: a token refresh does not register again.
const claimed = new Set<string>();

/** Registers a device-registered account before its first push; a failed claim keeps it off the vault. */
async function claimThenPush(account: StoredAccount): Promise<void> {
  if (providerNeedsRegistryClaim(account.provider) && !claimed.has(account.id)) {
    const token = await loadSessionToken().catch(() => null);
    if (!token) {
      log.warn(`[vaultSync] no session token to claim ${account.id} (${account.provider}); not pushed`);
      return;
    }
    const safe = await claimAccountsForCurrentUser([account], token);
    if (safe.length === 0) return;
    claimed.add(account.id);
  }
  await pushAccount(account);
}

function onSignedIn(listener: () => void): () => void {
  return useAuthStore.subscribe((state, previous) => {
    if (state.status === "signed-in" && previous.status !== "signed-in") listener();
  });
}

let registered = false;

/** Wires the vault outbox into the token store, the settings, start-up's flush and the sign-in lifecycle. */
export function registerVaultSync(): void {
  if (registered) return;
  registered = true;
  registerAccountVaultSync({ isSignedIn, onSignedIn, pushAccount: claimThenPush });
  registerPushSettings(enqueueSettingsPatch);
  registerSettingsVaultBridge({ isSignedIn, pushSettings: enqueueSettingsPatch });
  registerVaultFlusher(flushVault);
  registerAuthLifecycleHooks({
    resetVaultSync: async () => {
      claimed.clear();
      await resetVaultBridgeForSignOut();
    },
    resumeVaultOutboxAfterKekStale: resumeVaultOutbox,
  });
  // The pull, the apply, the first sync and what the shell reads to choose the unlock prompt.
  initVaultApply();
  // A session restored at start replays what the last run left queued.
  onSignedIn(() => void ensureVaultSession());
  if (isSignedIn()) ensureVaultSession();
  // Upserts held back while the vault was locked leave as soon as it opens.
  subscribeVaultUnlocked(() => {
    const outbox = currentVaultOutbox();
    if (outbox?.hasPending()) void outbox.flushNow();
  });
}
