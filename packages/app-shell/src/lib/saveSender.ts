/** Where a sender would be saved as a contact. */
export interface SaveTarget {
  accountId: string;
  provider: string;
  email: string;
  displayName: string;
  capabilityWritable: true;
}

export interface SaveTargetAccount {
  id: string;
  provider: string;
  email: string;
  displayName: string;
  canStoreContacts: boolean;
}

const asTarget = (account: SaveTargetAccount): SaveTarget => ({
  accountId: account.id,
  provider: account.provider,
  email: account.email,
  displayName: account.displayName,
  capabilityWritable: true,
});

/** The receiving account when it can store contacts, else the first that can, else none. */
export function resolveSaveTarget(
  receivingAccountId: string,
  accounts: readonly SaveTargetAccount[],
): SaveTarget | null {
  const receiving = accounts.find((account) => account.id === receivingAccountId && account.canStoreContacts);
  const chosen = receiving ?? accounts.find((account) => account.canStoreContacts);
  return chosen ? asTarget(chosen) : null;
}

export type SaveSenderState =
  | { kind: "hidden" }
  | { kind: "available" }
  | { kind: "pending" }
  | { kind: "saved" }
  | { kind: "error"; message: string };

/** How long the check mark and the error mark stay before the control settles again. */
export const SAVED_SETTLE_MS = 2000;
export const ERROR_SETTLE_MS = 2500;

export const nextStateOnSaveStart = (state: SaveSenderState): SaveSenderState =>
  state.kind === "available" || state.kind === "error" ? { kind: "pending" } : state;

/** Saved whether the contact was created or already there. */
export const nextStateOnSaveSuccess = (): SaveSenderState => ({ kind: "saved" });

export const nextStateOnSaveError = (message: string): SaveSenderState => ({ kind: "error", message });

/**
 * Hovering shows "saved" for a known sender and "available" otherwise, unless
 * a save is pending, failed or done; leaving hides an "available" control.
 */
export function nextStateOnHoverChange(
  state: SaveSenderState,
  hovered: boolean,
  knownContact: boolean,
): SaveSenderState {
  if (!hovered) return state.kind === "available" ? { kind: "hidden" } : state;
  if (state.kind === "pending" || state.kind === "error" || state.kind === "saved") return state;
  return knownContact ? { kind: "saved" } : { kind: "available" };
}

/** The account picker's chevron: only beside "+" and only when there is a choice. */
export const shouldShowChevron = (state: SaveSenderState, writableAccounts: number): boolean =>
  state.kind === "available" && writableAccounts > 1;
