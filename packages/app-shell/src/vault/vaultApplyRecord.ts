import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { canonicalProvider, type StoredAccount } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import { createAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { persistAccount } from "@corvanta/core/platform/tokenStore/accountPersister";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { findLocalAccountForVaultId, mergeAccount } from "@corvanta/core/platform/vault/accountMerge";
import { isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import { VaultCryptoError } from "@corvanta/core/platform/vault/vaultCryptoError";
import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";

import { deriveCapabilities } from "../lib/deriveCapabilities";
import { isAccountLockedError } from "../lib/accountLockedError";
import { enqueueBackfillForAccount } from "../startup/accountBackfill";
import { findEntry } from "../stores/inbox/accountRegistryModel";
import type { ConnectedAccount } from "../stores/inbox/accountTypes";
import { useInboxStore } from "../stores/inboxStore";
import { claimImapRecordUpgrade } from "./vaultApplyRun";
import { recordVaultApplyDrop, type VaultApplyDropReason } from "./vaultApplyDrops";
import { protonLockReason, restoreProtonMaterial, restoreTutaMaterial } from "./vaultProviderMaterial";
import { pushAccount } from "./vaultPush";
import { vaultHasPendingAccountPush } from "./vaultSession";

export interface RecordApplyContext {
  kind: "snapshot" | "delta";
  targetAccountId: string | undefined;
  tombstonedIds: ReadonlySet<string>;
  /** "Use my vault": an unreadable record becomes a locked entry, never a deferral. */
  explicitAdoption: boolean;
  firstApplyOnEmptyDevice: boolean;
  defaultRecordId: string | null;
  markIncomplete(): void;
}

export type RecordOutcome = "applied" | "dropped";

const log = createLogger("corvanta.vault.apply");
const NO_PUSH = { suppressVaultPush: true } as const;
const store = () => useInboxStore.getState();
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

function drop(record: VaultAccount, reason: VaultApplyDropReason): RecordOutcome {
  recordVaultApplyDrop(record.id, record.provider, reason);
  return "dropped";
}

/** Writes the row; false (logged) when it could not be written. */
async function wroteRow(account: StoredAccount): Promise<boolean> {
  try {
    await persistAccount(account);
    return true;
  } catch (error) {
    log.warn(`[vaultApply] writing the row of ${account.id} failed: ${messageOf(error)}`);
    return false;
  }
}

async function savedToTokenStore(account: StoredAccount): Promise<void> {
  try {
    await getTokenStore().save(account, NO_PUSH);
  } catch (error) {
    log.warn(`[vaultApply] saving ${account.id} to the token store failed: ${messageOf(error)}`);
  }
}

const isHealthy = (entry: ConnectedAccount | undefined): entry is ConnectedAccount =>
  entry !== undefined && entry.needsReconnect !== true && entry.locked !== true;

function addLocked(account: StoredAccount): void {
  store().addLockedAccount(
    account,
    account.provider === "proton" ? { protonLockedReason: protonLockReason(account) } : {},
  );
}

function updateOrAddLocked(account: StoredAccount): void {
  if (findEntry(store().accounts, account.id)) store().updateAccountMetadata(account.id, account);
  else addLocked(account);
}

/** What the store shows of an account the vault cannot open here: no credential at all. */
function lockedPlaceholder(record: VaultAccount): StoredAccount {
  const account: StoredAccount = {
    id: record.id,
    provider: canonicalProvider(record.provider),
    displayName: record.displayName,
    email: record.email,
    identities: (record.identities ?? []).map((identity) => ({ ...identity, accountId: record.id })),
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
  };
  if (record.color !== undefined) account.color = record.color;
  return account;
}

/** The record's visible fields on the local account, without touching its credentials. */
function withRecordMetadata(local: StoredAccount, record: VaultAccount, pushPending: boolean): StoredAccount {
  const next: StoredAccount = { ...local, email: record.email };
  if (pushPending) return next;
  next.displayName = record.displayName;
  if (record.color !== undefined) next.color = record.color;
  if (record.identities && record.identities.length > 0)
    next.identities = record.identities.map((identity) => ({ ...identity, accountId: local.id }));
  return next;
}

async function onMergeFailure(
  record: VaultAccount,
  local: StoredAccount | null,
  error: unknown,
  context: RecordApplyContext,
  pushPending: boolean,
): Promise<RecordOutcome> {
  const locked = error instanceof VaultCryptoError && error.reason === "vault-locked";
  if (locked && !local && !context.explicitAdoption && !isVaultUnlocked()) {
    context.markIncomplete();
    return drop(record, "vault-locked-deferred");
  }
  if (local) {
    store().updateAccountMetadata(local.id, withRecordMetadata(local, record, pushPending));
    return "applied";
  }
  const placeholder = lockedPlaceholder(record);
  const written = await wroteRow(placeholder);
  addLocked(placeholder);
  if (!written) drop(record, locked ? "persist-failed-locked" : "merge-failed");
  log.warn(`[vaultApply] ${record.id} shown locked: ${messageOf(error)}`);
  return written ? "applied" : "dropped";
}

function gateReason(record: VaultAccount, context: RecordApplyContext): VaultApplyDropReason | null {
  const state = store();
  if (context.targetAccountId !== undefined && context.targetAccountId !== record.id)
    return "cross-device-gated";
  if (context.tombstonedIds.has(record.id)) return "tombstoned-and-upserted";
  if (state.pendingLocalAccountDeletes.has(record.id)) return "pending-local-delete";
  if (state.deviceOnlyDeletedAccountIds.has(record.id)) return "device-only-deleted";
  return null;
}

/**
 * A new account from another device after this one's first sync waits for the user's approval; a
 * declined one stays declined even when a later snapshot brings it again.
 */
function crossDeviceGated(record: VaultAccount, context: RecordApplyContext): boolean {
  const state = store();
  if (state.declinedRemoteAccountIds.includes(record.id)) return true;
  if (context.kind !== "delta" || context.firstApplyOnEmptyDevice || !state.firstSyncCompleted) return false;
  if (state.consumeRemoteAccountApproval(record.id)) return false;
  if (!state.pendingRemoteAccountAdds.some((entry) => entry.accountId === record.id)) {
    state.addPendingRemoteAccount({
      accountId: record.id,
      accountEmail: record.email,
      accountProvider: record.provider,
      originDeviceLabel: "Another device",
      receivedAt: Date.now(),
    });
  }
  return true;
}

/** Healthy accounts keep every credential of their own; the vault brings only what the user sees. */
function keepLocalCredentials(winner: StoredAccount, local: StoredAccount): StoredAccount {
  const { imap: _imap, smtp: _smtp, davPass: _davPass, ...rest } = winner;
  void [_imap, _smtp, _davPass];
  return {
    ...rest,
    tokens: local.tokens,
    session: local.session ?? winner.session,
    ...(local.imap ? { imap: local.imap } : {}),
    ...(local.smtp ? { smtp: local.smtp } : {}),
    ...(local.davPass !== undefined ? { davPass: local.davPass } : {}),
  };
}

async function finishWithAdapter(
  winner: StoredAccount,
  adapter: EmailAdapter,
  hadLocal: boolean,
  context: RecordApplyContext,
  record: VaultAccount,
): Promise<RecordOutcome> {
  await savedToTokenStore(winner);
  if (!(await wroteRow(winner))) {
    drop(record, "persist-failed-happy-path");
    updateOrAddLocked(winner);
    return "dropped";
  }
  const state = store();
  if (hadLocal || findEntry(state.accounts, winner.id)) {
    state.replaceAccountCredentials(winner.id, winner, adapter);
  } else if (state.accounts.length === 0 && record.id === context.defaultRecordId) {
    state.setAdapter(winner, adapter);
    void enqueueBackfillForAccount(winner).catch((error: unknown) =>
      log.warn(`[vaultApply] backfill of ${winner.id} failed: ${messageOf(error)}`),
    );
  } else {
    await state.addAccount(winner, adapter);
  }
  return "applied";
}

/** One vault record into the store: merged with its local account and routed to the entry it needs. */
export async function applyOneRecord(
  record: VaultAccount,
  context: RecordApplyContext,
): Promise<RecordOutcome> {
  const gated = gateReason(record, context);
  if (gated) return drop(record, gated);
  const accounts = store().accounts;
  const local = findLocalAccountForVaultId(
    accounts.map((entry) => entry.account),
    record,
  );
  const pushPending = local ? vaultHasPendingAccountPush(local.id) : false;
  let winner: StoredAccount;
  try {
    winner = mergeAccount(local, record, {
      preserveLocalVisibleFields: pushPending,
      allowBackendHeal: isVaultUnlocked(),
    }).winner;
  } catch (error) {
    return onMergeFailure(record, local, error, context, pushPending);
  }
  // The local id is canonical: a record found by provider and address keeps the device's id.
  if (local) winner = { ...winner, id: local.id };
  const tokenStore = getTokenStore();

  if (local) {
    if (local.imap && !record.secret?.imapConfig && isVaultUnlocked() && claimImapRecordUpgrade(local.id))
      void pushAccount(local);
    const entry = findEntry(accounts, local.id);
    // A recovery apply brings the vault's credentials to the very account that lost its own.
    if (isHealthy(entry) && context.targetAccountId !== local.id) {
      const kept = keepLocalCredentials(winner, local);
      if (!(await wroteRow(kept))) return drop(record, "persist-failed-healthy");
      store().updateAccountMetadata(local.id, kept);
      return "applied";
    }
  } else if (crossDeviceGated(record, context)) {
    return drop(record, "cross-device-gated");
  }

  if (!deriveCapabilities(winner).mail) {
    await savedToTokenStore(winner);
    if (!(await wroteRow(winner))) return drop(record, "persist-failed-calendar");
    if (findEntry(store().accounts, winner.id)) store().updateAccountMetadata(winner.id, winner);
    else store().addCalendarOnlyAccount(winner);
    return "applied";
  }
  if (winner.provider === "proton") {
    await restoreProtonMaterial(winner, record, tokenStore).catch((error: unknown) =>
      log.warn(`[vaultApply] restoring Proton material of ${winner.id} failed: ${messageOf(error)}`),
    );
    await savedToTokenStore(winner);
    if (!(await wroteRow(winner))) return drop(record, "persist-failed-proton");
    updateOrAddLocked(winner);
    return "applied";
  }
  if (winner.provider === "tuta") {
    await restoreTutaMaterial(winner, record, tokenStore).catch((error: unknown) =>
      log.warn(`[vaultApply] restoring Tuta material of ${winner.id} failed: ${messageOf(error)}`),
    );
  }
  if (!local && record.id !== context.defaultRecordId && !findEntry(store().accounts, winner.id))
    addLocked(winner);

  let adapter: EmailAdapter;
  try {
    adapter = await createAdapterFor(winner);
  } catch (error) {
    log.warn(`[vaultApply] building the adapter of ${winner.id} failed: ${messageOf(error)}`);
    if (isAccountLockedError(error) && local) {
      store().updateAccountMetadata(local.id, winner);
      return "applied";
    }
    await savedToTokenStore(winner);
    const reason = isAccountLockedError(error) ? "persist-failed-locked" : "persist-failed-adapter-error";
    if (!(await wroteRow(winner))) return drop(record, reason);
    updateOrAddLocked(winner);
    return "applied";
  }
  return finishWithAdapter(winner, adapter, local !== null, context, record);
}
