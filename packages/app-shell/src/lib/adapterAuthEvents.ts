import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";

import { clearReconnectCooldown } from "../vault/reconnectCooldown";

export type AdapterAuthEventKind = "refreshed" | "invalid_grant" | "poisoned_bearer";
export type AdapterAuthEventHandler = (accountId: string, kind: AdapterAuthEventKind) => void;

/** The per-account flags the inbox keeps, as authentication events change them. */
export interface AdapterAccountFlags {
  clearPushDisabled(accountId: string): void;
  setNeedsReconnect(accountId: string, needsReconnect: boolean): void;
  updateAccountMetadata(account: StoredAccount): void;
}

// Until the inbox registers its flags there is no account row to change.
const noFlags: AdapterAccountFlags = {
  clearPushDisabled: () => undefined,
  setNeedsReconnect: () => undefined,
  updateAccountMetadata: () => undefined,
};

const flagsSlot = quietSlot<AdapterAccountFlags>("registerAdapterAccountFlags", noFlags);
export const registerAdapterAccountFlags = flagsSlot.register;
export const getAdapterAccountFlags = flagsSlot.get;

const log = createLogger("corvanta.adapters");

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

async function republishAccount(getTokenStore: () => TokenStore, accountId: string): Promise<void> {
  try {
    const fresh = (await getTokenStore().loadAll()).find((account) => account.id === accountId);
    if (fresh) getAdapterAccountFlags().updateAccountMetadata(fresh);
  } catch (error) {
    log.warn(`[onAuthEvent] tokenStore re-read failed for ${accountId}: ${messageOf(error)}`);
  }
}

/** The one handler every adapter reports its authentication events to. */
export function makeOnAdapterAuthEvent(getTokenStore: () => TokenStore): AdapterAuthEventHandler {
  return (accountId, kind) => {
    const flags = getAdapterAccountFlags();
    if (kind === "refreshed") {
      clearReconnectCooldown(accountId);
      flags.clearPushDisabled(accountId);
      flags.setNeedsReconnect(accountId, false);
      void republishAccount(getTokenStore, accountId);
    } else if (kind === "poisoned_bearer") {
      log.warn(
        `[onAuthEvent] poisoned_bearer accountId=${accountId} — flipping needsReconnect (vault recovery skipped: chain is dead, only re-OAuth recovers)`,
      );
      flags.setNeedsReconnect(accountId, true);
    }
    // "invalid_grant": the push hooks and the engine's breaker act on it.
  };
}
