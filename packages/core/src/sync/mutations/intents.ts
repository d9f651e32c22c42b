import type { MutationIntent } from "./mutation";

export interface MarkReadIntent extends MutationIntent {
  emailId: string;
  isRead: boolean;
}

export interface MarkReadBulkIntent extends MutationIntent {
  emailIds: string[];
  isRead: boolean;
}

export interface SetStarredIntent extends MutationIntent {
  emailId: string;
  isStarred: boolean;
}

export interface MoveEmailIntent extends MutationIntent {
  emailId: string;
  fromMailboxIds: string[];
  toMailboxId: string;
}

export interface ArchiveIntent extends MutationIntent {
  emailId: string;
  fromMailboxIds: string[];
  /** Null where the provider archives by removing a label or by its own folder. */
  toArchiveMailboxId: string | null;
}

export interface TrashIntent extends MutationIntent {
  emailId: string;
  fromMailboxIds: string[];
  trashMailboxId: string;
  provider: string;
}

export interface PermanentlyDeleteIntent extends MutationIntent {
  emailId: string;
}

export interface ModifyLabelsIntent extends MutationIntent {
  emailIds: string[];
  addMailboxIds: string[];
  removeMailboxIds: string[];
}

/** A message reference that crosses a list boundary, so it carries its account. */
export interface EmailRef {
  emailId: string;
  accountId: string;
}
