import { getSecretStorage, hasSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { getTokenStore, hasTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { securePasswordName } from "@corvanta/core/sync/outbox/secureSend";
import type { Database } from "@corvanta/database/database";
import { getSearchCleanupRepo } from "@corvanta/database/search/searchEngine";

import { hasAdapterRegistry, unregisterAdapter } from "../../../startup/adapterRegistry";
import { neighbour } from "../inboxNeighbours";
import type { AccountDeletionCleanupPorts } from "./accountDeletionCleanup";

const warn = (message: string, error: unknown) => console.warn(message, error);

/** The names under which the account's queued secure-send messages keep their passwords. */
async function outboxSecretNames(db: Database, accountId: string): Promise<string[]> {
  const rows = await db.outbox.listForAccount(accountId);
  return rows.flatMap(({ draft }) => {
    const messageId = (draft as { messageId?: unknown } | null)?.messageId;
    return typeof messageId === "string" && messageId !== "" ? [securePasswordName(messageId)] : [];
  });
}

/**
 * The clean-up operations against this page's services. The outbox's secret
 * names are read first: the row delete that runs beside the credential purge
 * takes the rows that name them.
 */
export async function accountDeletionPorts(
  db: Database | null,
  accountId: string,
  options: { blobSweep: boolean },
): Promise<AccountDeletionCleanupPorts> {
  const secretNames = db
    ? await outboxSecretNames(db, accountId).catch((error: unknown) => {
        warn(`[accountDeletion] listing the outbox secrets of ${accountId} failed:`, error);
        return [];
      })
    : [];
  const search = db ? await getSearchCleanupRepo() : null;
  return {
    accountId,
    removeToken: async () => {
      if (hasTokenStore()) await getTokenStore().remove(accountId);
      if (secretNames.length > 0 && hasSecretStorage()) {
        const storage = getSecretStorage();
        await Promise.all(secretNames.map((name) => storage.remove(name)));
      }
    },
    deletePendingActionsForAccount: async () => db?.pendingActions.deleteForAccount(accountId),
    deleteAccountRow: async () => db?.accounts.delete(accountId),
    deleteCalendarAdapterCacheEntry: () => neighbour("deleteCalendarAdapterCacheEntry")?.(accountId),
    evictContactEngine: () => neighbour("evictContactEngine")?.(accountId),
    unregisterAdapter: () => {
      if (hasAdapterRegistry()) unregisterAdapter(accountId);
      neighbour("forgetTutaBootstrap")?.(accountId);
    },
    drainPendingActionsForAccount: async () => neighbour("drainPendingActions")?.(accountId),
    drainOutboxForAccount: async () => neighbour("drainOutbox")?.(accountId),
    ...(db && options.blobSweep
      ? { purgeUnreferencedBlobsNow: async () => void (await db.blobs.deleteUnreferencedNow()) }
      : {}),
    ...(search
      ? {
          markSearchAccountForDeletion: () => search.markAccountForDeletion(accountId),
          drainSearchDeletion: (chunk: number) => search.drainDeletion(accountId, chunk),
        }
      : {}),
    warn,
  };
}
