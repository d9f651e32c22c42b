import type { Mailbox } from "@corvanta/core/models/mailbox";

/** Messages may land only on an inbox or a user folder of the account they came from. */
export function isValidEmailDropTarget(
  mailbox: Pick<Mailbox, "accountId" | "role">,
  sourceAccountId: string,
): boolean {
  return mailbox.accountId === sourceAccountId && (mailbox.role === null || mailbox.role === "inbox");
}

/** A folder drag starts only while no folder or message drag runs. */
export function canBeginFolderReorder(state: {
  draggingMailboxId: string | null;
  draggingEmailIds: readonly string[] | null;
}): boolean {
  return state.draggingMailboxId === null && state.draggingEmailIds === null;
}

export const ACCOUNT_ROOT_PREFIX = "__root__";

/** The drop id an account header of the folder tree registers under. */
export const accountRootId = (accountId: string): string => `${ACCOUNT_ROOT_PREFIX}${accountId}`;
