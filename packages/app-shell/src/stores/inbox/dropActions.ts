/** The mailbox facts a message drop decides on. */
export interface DropTargetMailbox {
  accountId: string;
  role: string | null;
}

/**
 * The folder and message moves a drop hands over to. The mail actions own
 * them; until they are registered a drop moves nothing and reads as failed.
 */
export interface DropActions {
  readMailbox(accountId: string, mailboxId: string): Promise<DropTargetMailbox | null>;
  moveEmailToMailbox(emailId: string, targetMailboxId: string, accountId: string): Promise<void>;
  moveMailboxToParent(mailboxId: string, parentId: string | null, accountId: string | null): Promise<void>;
}

let actions: DropActions | null = null;

export function registerDropActions(next: DropActions | null): void {
  actions = next;
}

export function getDropActions(): DropActions | null {
  return actions;
}
