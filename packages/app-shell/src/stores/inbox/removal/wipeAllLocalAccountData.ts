import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { transactSettings } from "../../../settings/settingsAccess";
import { tryGetReconciler } from "../../../startup/reconcilerRegistry";
import { runAccountDeletionCleanup } from "./accountDeletionCleanup";
import { accountDeletionPorts } from "./accountDeletionPorts";

export const PER_DEVICE_GATES = [
  "pendingLocalAccountDeletes",
  "deviceOnlyDeletedAccountIds",
  "unifiedExcludedAccountIds",
] as const;

/**
 * Sign-out from the backend account: every account row of the mail store
 * (not only those the store lists) is cleaned up, then one blob sweep. The
 * vault is not touched; credentials go with the token store's clear.
 */
export async function wipeAllLocalAccountData(): Promise<void> {
  try {
    await transactSettings((current) => {
      const next = { ...current };
      for (const gate of PER_DEVICE_GATES) next[gate] = [];
      return next;
    });
  } catch (error) {
    console.warn("[wipeAllLocalAccountData] clearing per-device markers failed:", error);
  }
  if (!hasDatabase()) return;
  const db = getDatabase();
  let ids: string[];
  try {
    ids = (await db.accounts.listAll()).map((row) => row.id);
  } catch (error) {
    console.warn("[wipeAllLocalAccountData] listing the accounts failed:", error);
    return;
  }
  for (const accountId of ids) {
    tryGetReconciler()?.forgetAccount(accountId);
    await runAccountDeletionCleanup(await accountDeletionPorts(db, accountId, { blobSweep: false }));
  }
  await db.blobs
    .deleteUnreferencedNow()
    .catch((error: unknown) => console.warn("[wipeAllLocalAccountData] blob sweep failed:", error));
}
