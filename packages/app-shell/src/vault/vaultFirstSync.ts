import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import { claimAccountsForCurrentUser } from "@corvanta/core/platform/backend/accountClaims";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { buildVaultAccountForPush } from "@corvanta/core/platform/vault/buildVaultAccountForPush";
import { isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import type { VaultSnapshot } from "@corvanta/core/platform/vault/vaultRecords";
import { encryptAccountsForInit } from "@corvanta/core/platform/vault/vaultUpsertEncryption";

import { toVaultSettingsPatchFromState } from "../settings/snapshot";
import { setVaultMergeResolver } from "../stores/inbox/accountHandoffSlice";
import type { VaultMergeChoice } from "../stores/inbox/accountTypes";
import { applyAccountDeletion } from "../stores/inbox/removal/applyAccountDeletion";
import { useInboxStore } from "../stores/inboxStore";
import { accountsAbsentFromSnapshot, belongsInVault } from "./vaultApplyAbsences";
import { hasCompleteVaultApply } from "./vaultApplyRun";
import { applyVaultPullToStore, pullVault } from "./vaultFacades";
import { applyVaultPull } from "./vaultApply";
import { pullVaultSnapshot } from "./vaultPull";
import { pushAccount } from "./vaultPush";
import { ensureVaultSession } from "./vaultSession";

const log = createLogger("corvanta.vault.apply");
const store = () => useInboxStore.getState();
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

const vaultAccountsOnDevice = (): StoredAccount[] =>
  store()
    .accounts.map((entry) => entry.account)
    .filter(belongsInVault);

async function fetchSnapshot(): Promise<VaultSnapshot> {
  try {
    // The cursor moves with it: the next pull is a delta, whose new accounts wait for the user's approval.
    return await pullVaultSnapshot();
  } catch (error) {
    log.warn(`[runFirstSync] getSnapshot threw: ${messageOf(error)}`);
    throw error;
  }
}

/** The device's accounts (claimed first, so the backend accepts them) and settings become the vault. */
async function initVaultFromDevice(
  options: { force?: boolean; expectedKekVersion?: number } = {},
): Promise<void> {
  const token = await loadSessionToken().catch(() => null);
  const claimed = token ? await claimAccountsForCurrentUser(vaultAccountsOnDevice(), token) : [];
  const tokenStore = getTokenStore();
  const records = [];
  for (const account of claimed) records.push(await buildVaultAccountForPush(account, tokenStore, 0));
  const answer = await ensureVaultSession().client.init({
    accounts: await encryptAccountsForInit(records),
    settings: toVaultSettingsPatchFromState(store()),
    ...(options.force ? { force: true } : {}),
    ...(options.expectedKekVersion !== undefined ? { expectedKekVersion: options.expectedKekVersion } : {}),
  });
  const refused = answer.results.filter((result) => !result.ok);
  if (refused.length > 0) log.warn(`[vaultApply] vault init refused ${refused.length} record(s)`);
}

function askUser(localCount: number, remoteCount: number): Promise<VaultMergeChoice> {
  return new Promise((resolve) => {
    setVaultMergeResolver(resolve);
    store().openVaultMergePrompt({ localCount, remoteCount });
  });
}

/** "Use my vault": this device's accounts leave (the vault keeps its own), then the vault's arrive. */
async function adoptVault(): Promise<void> {
  const access = { getState: useInboxStore.getState, setState: useInboxStore.setState };
  for (const entry of [...store().accounts]) {
    const result = await applyAccountDeletion(access, entry.account.id, entry);
    if (!result.ok)
      log.warn(
        `[vaultApply] use-vault: clean-up of ${entry.account.id} incomplete: ${result.errors.join("; ")}`,
      );
  }
  if (!isVaultUnlocked()) {
    log.warn("[vaultApply] use-vault: cloud vault is locked — accounts restore after you unlock");
    return;
  }
  await applyVaultPull(await fetchSnapshot(), { explicitAdoption: true });
  if (hasCompleteVaultApply() || !isVaultUnlocked()) return;
  const again = await pullVault();
  if (again) await applyVaultPullToStore(again);
}

/** "Merge both": the vault's accounts arrive, and the device's own are added to it. */
async function mergeBoth(snapshot: VaultSnapshot): Promise<void> {
  const locals = vaultAccountsOnDevice();
  await applyVaultPull(snapshot);
  const onlyHere = accountsAbsentFromSnapshot(locals, { accounts: snapshot.accounts });
  // Claimed first: an account the backend holds for someone else would be answered "unregistered" and wiped.
  const token = await loadSessionToken().catch(() => null);
  const claimed = token ? await claimAccountsForCurrentUser(onlyHere, token) : [];
  for (const account of claimed) await pushAccount(account);
}

async function resolveWithUser(snapshot: VaultSnapshot, localCount: number): Promise<void> {
  const choice = await askUser(localCount, snapshot.accounts.length);
  log.info(`[vaultApply] first sync: the user chose "${choice}"`);
  if (choice === "vault") return adoptVault();
  if (choice === "local")
    return initVaultFromDevice({ force: true, expectedKekVersion: snapshot.kekVersion });
  return mergeBoth(snapshot);
}

async function firstSync(): Promise<void> {
  const snapshot = await fetchSnapshot();
  const locals = vaultAccountsOnDevice();
  if (snapshot.initializedAt) {
    const missing = accountsAbsentFromSnapshot(locals, snapshot);
    if (!store().firstSyncCompleted && locals.length > 0 && missing.length > 0)
      return resolveWithUser(snapshot, locals.length);
    return applyVaultPull(snapshot);
  }
  const vaultHasData = snapshot.accounts.length > 0 || snapshot.settings !== null;
  if (!vaultHasData && locals.length === 0) return;
  if (vaultHasData && locals.length === 0) return applyVaultPull(snapshot);
  if (!vaultHasData) {
    const errors = snapshot.accountErrors?.length ?? 0;
    if (errors > 0) {
      log.warn(
        `[vaultApply] runFirstSync: vault appears empty but ${errors} account(s) had read errors — REFUSING to init from local state. Will retry on next pull.`,
      );
      return;
    }
    return initVaultFromDevice();
  }
  return resolveWithUser(snapshot, locals.length);
}

let running: Promise<void> | null = null;

/** Concurrent callers share one run; a run that failed is tried again by the next caller. */
export function runFirstSyncOnce(): Promise<void> {
  if (!running) {
    const run = firstSync();
    running = run;
    run.catch(() => {
      if (running === run) running = null;
    });
  }
  return running;
}

/** Sign-out: the next user's sign-in runs its own first sync. */
export function resetRunFirstSyncForSignOut(): void {
  running = null;
  setVaultMergeResolver(null);
}
