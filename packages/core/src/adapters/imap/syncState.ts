/** The delta cursor of one mailbox of an IMAP account. */
export interface ImapSyncState {
  accountId: string;
  mailboxId: string;
  uidValidity: number;
  highestModSeq: bigint;
  /** Epoch ms. */
  lastSyncedAt: number;
  /** Null until a run has seen the mailbox's UIDs. */
  lastHighestUid: number | null;
}

/** Where the adapter keeps its cursors; the mail store provides it. */
export interface ImapSyncStateRepo {
  get(accountId: string, mailboxId: string): Promise<ImapSyncState | null>;
  /** Inserts, or replaces the cursor of the same account and mailbox. */
  put(state: ImapSyncState): Promise<void>;
}
