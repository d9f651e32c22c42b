/**
 * What the mutation runner and the mail mutations need of the mail store.
 * The database layer's `Database` satisfies it as it is, so this layer
 * writes through the store's own transactions and event batches.
 */

export type SqlParam = string | number | bigint | boolean | null | Uint8Array;

export type MutationEventKind =
  | "emails"
  | "email_mailboxes"
  | "mailboxes"
  | "email_bodies"
  | "attachments"
  | "blobs"
  | "pending_actions"
  | "outbox";

export interface MutationEvent {
  kind: MutationEventKind;
  accountId?: string;
  mailboxId?: string;
  ids?: string[];
  deletedIds?: string[];
  deletedThreadIds?: string[];
}

/** Any change event of the store, as a listener sees it. */
export interface ObservedEvent {
  kind: string;
  accountId?: string;
}

/** An open write transaction whose events are dispatched after it commits. */
export interface MutationTx {
  exec(sql: string, params?: readonly SqlParam[]): Promise<void>;
  query<T = Record<string, unknown>>(sql: string, params?: readonly SqlParam[]): Promise<T[]>;
  readonly batch: { emit(event: MutationEvent): void };
}

export type ColumnValue = string | number | boolean | null;

/** One row as it was before a local change; `before` is null when the change inserted it. */
export interface RowSnapshot {
  table: string;
  primaryKey: Record<string, string | number>;
  before: Record<string, ColumnValue> | null;
}

export interface UndoSnapshot {
  rowSnapshots: RowSnapshot[];
  /**
   * The change held read flags in the store (`holdReadFlagsIn`); the journal row
   * takes them after `rowSnapshots`. Never set on a stored entry.
   */
  rowsHeldInStore?: boolean;
}

export interface JournalRow {
  id: string;
  accountId: string;
  kind: string;
  undoSnapshot: UndoSnapshot;
  pendingActionId: number | null;
  outboxId: number | null;
  createdAtMs: number;
}

export interface EnqueuedAction {
  accountId: string;
  op: string;
  payload: unknown;
}

export interface MutationStore {
  writeTransaction<T>(body: (tx: MutationTx) => Promise<T>): Promise<T>;
  /** The in-memory guard that covers a move until its latch commits. */
  markRecentMembershipMove(accountId: string, emailId: string): void;
  readonly events: { subscribe(listener: (event: ObservedEvent) => void): () => void };
  readonly pendingActions: {
    enqueueIn(tx: MutationTx, input: EnqueuedAction): Promise<number>;
  };
  readonly mutationJournal: {
    insertIn(tx: MutationTx, row: JournalRow): Promise<void>;
    /** Holds the messages' read flags and latches as they are now for this transaction's journal row `journalId`. */
    holdReadFlagsIn(
      tx: MutationTx,
      journalId: string,
      accountId: string,
      emailIds: readonly string[],
    ): Promise<void>;
    /**
     * The flags held so far for `journalId`, as a table of `account_id`,
     * `id`, `is_read`, `snoozed_until` and `local_intent_id` for a statement
     * inside the same transaction.
     */
    heldReadFlags(journalId: string): { sql: string; params: SqlParam[] };
    deleteIn(tx: MutationTx, id: string): Promise<void>;
    applyUndoIn(tx: MutationTx, snapshot: UndoSnapshot): Promise<void>;
    get(id: string): Promise<JournalRow | null>;
    listOrphans(): Promise<JournalRow[]>;
    listLinkedFailedHard(): Promise<JournalRow[]>;
  };
  readonly folderIdIndex: {
    remirrorForEmailIn(
      tx: MutationTx,
      accountId: string,
      emailId: string,
      observedAtMs: number,
    ): Promise<void>;
  };
}
