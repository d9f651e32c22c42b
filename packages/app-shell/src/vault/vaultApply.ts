import { createLogger } from "@corvanta/core/observability/logger";
import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";

import { findEntry } from "../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../stores/inboxStore";
import { withDeadline } from "./deadline";
import { accountsAbsentFromSnapshot, resurrectAbsentAccounts } from "./vaultApplyAbsences";
import { clearVaultApplyDrop, getVaultApplyDrops } from "./vaultApplyDrops";
import {
  passesKekVersionCheck,
  passesWrapCheck,
  cachedKekVersion,
  recacheKekVersion,
} from "./vaultApplyKeyChecks";
import { chooseDefaultRecord, decryptVaultRecords } from "./vaultApplyPrepare";
import { applyOneRecord, type RecordApplyContext, type RecordOutcome } from "./vaultApplyRecord";
import {
  hasCompleteVaultApply,
  markCompleteVaultApply,
  notifyVaultApplyComplete,
  serializeVaultApply,
} from "./vaultApplyRun";
import { applyVaultSettings } from "./vaultApplySettings";
import type { VaultApplyOptions } from "./vaultFacades";
import { forceSnapshotOnNextPull, isVaultSnapshot, type VaultPullResult } from "./vaultPull";
import { vaultHasPendingSettingsPush } from "./vaultSession";

export const RECORD_APPLY_TIMEOUT_MS = 45_000;

export interface InternalApplyOptions extends VaultApplyOptions {
  /** The user chose "Use my vault": nothing is deferred. */
  explicitAdoption?: boolean;
}

const log = createLogger("corvanta.vault.apply");
const store = () => useInboxStore.getState();
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

const recordsOf = (payload: VaultPullResult): VaultAccount[] =>
  isVaultSnapshot(payload) ? payload.accounts : payload.changedAccounts;

function boundedApply(record: VaultAccount, context: RecordApplyContext): Promise<RecordOutcome | "failed"> {
  return withDeadline(
    applyOneRecord(record, context),
    RECORD_APPLY_TIMEOUT_MS,
    `[applyOneRemote] timeout after ${RECORD_APPLY_TIMEOUT_MS}ms accountId=${record.id}`,
  ).catch((error: unknown) => {
    log.warn(`[vaultApply] applying ${record.id} failed: ${messageOf(error)}`);
    return "failed" as const;
  });
}

/** A deferred account that has now been applied no longer asks for the unlock prompt. */
function settleDeferral(record: VaultAccount, outcome: RecordOutcome | "failed"): void {
  if (outcome !== "applied") return;
  const waiting = getVaultApplyDrops().find((drop) => drop.accountId === record.id);
  if (waiting?.reason === "vault-locked-deferred") clearVaultApplyDrop(record.id);
}

function removeTombstoned(payload: VaultPullResult): void {
  for (const tombstone of payload.tombstones) {
    const entry = findEntry(store().accounts, tombstone.id);
    if (!entry) continue;
    const identity =
      tombstone.provider && tombstone.email
        ? { provider: tombstone.provider, email: tombstone.email }
        : undefined;
    store().applyRemoteAccountDeletion(entry.account.id, identity);
  }
}

async function applyPayload(payload: VaultPullResult, options: InternalApplyOptions): Promise<void> {
  let incomplete = false;
  let finished = false;
  const markIncomplete = () => {
    incomplete = true;
  };
  const records = recordsOf(payload);
  const targeted = options.targetAccountId !== undefined;
  try {
    if (!(await passesKekVersionCheck(payload))) return markIncomplete();
    if (!store().bootstrapComplete && records.length > 0) {
      log.info("[vaultApply] start-up has not finished; nothing applied");
      return markIncomplete();
    }
    if (!(await passesWrapCheck(payload))) return markIncomplete();
    for (const error of payload.accountErrors ?? [])
      log.warn(`[vaultApply] the vault could not read account ${error.id} (${error.code})`);

    const decrypted = await decryptVaultRecords(records);
    if (decrypted.skippedLocked) markIncomplete();
    const tombstonedIds = new Set(payload.tombstones.map((tombstone) => tombstone.id));
    const pendingDeletes = store().pendingLocalAccountDeletes;
    if ([...tombstonedIds].some((id) => pendingDeletes.has(id)))
      useInboxStore.setState({
        pendingLocalAccountDeletes: new Set([...pendingDeletes].filter((id) => !tombstonedIds.has(id))),
      });

    const state = store();
    const defaultRecord = chooseDefaultRecord(
      decrypted.records,
      state.accounts.map((entry) => entry.account),
      state,
    );
    const context: RecordApplyContext = {
      kind: isVaultSnapshot(payload) ? "snapshot" : "delta",
      targetAccountId: options.targetAccountId,
      tombstonedIds,
      explicitAdoption: options.explicitAdoption === true,
      firstApplyOnEmptyDevice: state.accounts.length === 0 && !hasCompleteVaultApply(),
      defaultRecordId: defaultRecord?.id ?? null,
      markIncomplete,
    };
    if (defaultRecord) settleDeferral(defaultRecord, await boundedApply(defaultRecord, context));
    await Promise.all(
      decrypted.records
        .filter((record) => record !== defaultRecord)
        .map(async (record) => settleDeferral(record, await boundedApply(record, context))),
    );

    if (targeted) return;
    removeTombstoned(payload);
    if (isVaultSnapshot(payload)) {
      const locals = store().accounts.map((entry) => entry.account);
      await resurrectAbsentAccounts(accountsAbsentFromSnapshot(locals, payload, payload.tombstones)).catch(
        (error: unknown) => log.warn(`[vaultApply] re-sending absent accounts failed: ${messageOf(error)}`),
      );
    }
    if (payload.settings) {
      await applyVaultSettings(payload.settings, {
        firstCompleteApply: !hasCompleteVaultApply(),
        pushPending: vaultHasPendingSettingsPush(),
      });
    }
    finished = true;
  } finally {
    if (incomplete || (!finished && !targeted)) {
      // The unlock re-pull must read these records again, not a delta past them.
      forceSnapshotOnNextPull();
    } else if (finished) {
      markCompleteVaultApply();
      const cached = await cachedKekVersion();
      if (cached !== null && cached !== payload.kekVersion) await recacheKekVersion(payload.kekVersion);
    }
    notifyVaultApplyComplete();
  }
}

/** A pulled snapshot or delta into the store; one apply at a time. */
export function applyVaultPull(payload: VaultPullResult, options: InternalApplyOptions = {}): Promise<void> {
  return serializeVaultApply(() => applyPayload(payload, options));
}
