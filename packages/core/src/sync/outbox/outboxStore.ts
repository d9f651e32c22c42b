/** One queued message as the outbox service reads it. */
export interface OutboxRecord {
  id: number;
  accountId: string;
  /** The `DraftEmail` as stored. */
  draft: unknown;
  scheduledSendAt: number | null;
  status: string;
  attempts: number;
  lastError: string | null;
}

/** What the outbox service needs of the store; the mail store's `Database` provides it. */
export interface OutboxStore {
  accounts: { listAll(): Promise<Array<{ id: string }>> };
  outbox: {
    enqueue(input: { accountId: string; draft: unknown; scheduledSendAt?: number | null }): Promise<number>;
    listPending(accountId: string): Promise<OutboxRecord[]>;
    listDueScheduled(now: number): Promise<OutboxRecord[]>;
    markSending(id: number): Promise<void>;
    returnToPending(id: number, lastError: string): Promise<void>;
    markFailedHard(id: number, message: string): Promise<void>;
    /** Removes the row whatever its state: its message went out, or is known to be in Sent. */
    deleteSent(id: number): Promise<void>;
    recoverSending(): Promise<void>;
  };
  events: { subscribe(listener: (event: { kind: string; accountId?: string }) => void): () => void };
}
