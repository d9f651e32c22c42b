import type { MutationTx, SqlParam } from "./mutationStore";

/**
 * A transaction whose writes go out without waiting for their answers. The
 * host runs one path's statements in the order they were sent, so a later
 * read sees every earlier write; each read first waits for the writes sent
 * before it, and `flush` for the rest, so a failed write still fails the
 * body, and with it the transaction, before its COMMIT. A change then waits
 * once per read instead of once per statement.
 */
export interface WriteBehindTx extends MutationTx {
  /** Settles when every write sent so far has run; rejects with the first that failed. */
  flush(): Promise<void>;
}

class WriteBehind implements WriteBehindTx {
  private sent: Promise<void>[] = [];

  constructor(private readonly tx: MutationTx) {}

  get batch(): MutationTx["batch"] {
    return this.tx.batch;
  }

  exec(sql: string, params?: readonly SqlParam[]): Promise<void> {
    const write = this.tx.exec(sql, params);
    // Its failure surfaces at the next read or flush, not as an unhandled rejection.
    write.catch(() => undefined);
    this.sent.push(write);
    return Promise.resolve();
  }

  async query<T = Record<string, unknown>>(sql: string, params?: readonly SqlParam[]): Promise<T[]> {
    const rows = this.tx.query<T>(sql, params);
    rows.catch(() => undefined);
    await this.flush();
    return rows;
  }

  async flush(): Promise<void> {
    const sent = this.sent;
    this.sent = [];
    await Promise.all(sent);
  }
}

/** Runs `body` over `tx` with its writes sent behind, and waits for all of them before it answers. */
export async function withWritesBehind<T>(
  tx: MutationTx,
  body: (tx: WriteBehindTx) => Promise<T>,
): Promise<T> {
  const behind = new WriteBehind(tx);
  try {
    const result = await body(behind);
    await behind.flush();
    return result;
  } catch (error) {
    // The writes still in flight run before the caller's ROLLBACK; their own failures add nothing.
    await behind.flush().catch(() => undefined);
    throw error;
  }
}
