import { useEffect } from "react";

import { getPowerEvents } from "@corvanta/core/platform/powerEvents";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

import { type ImapIdleAccount, ImapIdleController } from "./imapIdleController";

/**
 * What the IDLE hook reads and drives. Start-up registers it from the inbox
 * store and the sync engine; until then the hook keeps no connection.
 */
export interface ImapIdleSources {
  /** The accounts with their adapters, as the inbox store holds them now. */
  getAccounts(): readonly ImapIdleAccount[];
  /** Calls `listener` whenever the accounts, their adapters or their locked state may have changed. */
  subscribe(listener: () => void): () => void;
  /** Asks the sync engine for one pull of the account. */
  pullChanges(accountId: string): unknown;
  /** The inbox store's push-disabled flag of the account. */
  setPushDisabled(accountId: string, disabled: boolean): void;
  /** Present once the folder-id walk is registered; skipped while absent. */
  refreshTrackedFolderIds?(accountId: string): unknown;
}

const sources = quietSlot<ImapIdleSources | null>("registerImapIdleSources", null);

export const registerImapIdleSources = sources.register;

/**
 * Keeps one IDLE connection on INBOX per unlocked IMAP account while the
 * inbox shell is mounted, so new mail is pulled as soon as the server
 * announces it. Mounted once, by the inbox shell.
 */
export function useImapIdle(): void {
  useEffect(() => {
    const source = sources.get();
    if (!source) return undefined;
    const controller = new ImapIdleController({
      power: getPowerEvents(),
      pullChanges: (accountId) => source.pullChanges(accountId),
      setPushDisabled: (accountId, disabled) => source.setPushDisabled(accountId, disabled),
      refreshTrackedFolderIds: source.refreshTrackedFolderIds
        ? (accountId) => source.refreshTrackedFolderIds?.(accountId)
        : undefined,
    });
    const follow = (): void => controller.setAccounts(source.getAccounts());
    const unsubscribe = source.subscribe(follow);
    follow();
    return () => {
      unsubscribe();
      controller.dispose();
    };
  }, []);
}
