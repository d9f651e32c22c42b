import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";

export type BootstrappedAccount =
  | { kind: "ready"; account: StoredAccount; adapter: EmailAdapter | null }
  | { kind: "locked"; account: StoredAccount; protonLockedReason?: string; protonUnlocking?: boolean };

export type BootstrapResult =
  | { kind: "ready"; entries: BootstrappedAccount[] }
  | { kind: "no-accounts" }
  | { kind: "error"; message: string };

/** The stored settings that decide which account opens first. */
export interface BootstrapSelectionSettings {
  defaultToUnifiedInbox?: boolean | null;
  rememberLastActiveAccount?: boolean | null;
  focusedAccountIdOfMailbox?: string | null;
  lastActiveAccountId?: string | null;
  defaultAccountId?: string | null;
  accountOrder?: readonly string[] | null;
}

export type SeenInboxCursors = Readonly<Record<string, number>>;
