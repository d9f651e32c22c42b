import type { BlobCell, DatabaseDriver, OpenNamedOptions, SqlRow, SqlValue } from "../drivers/types";
import type { DatabaseEventBus, EventBatch } from "../events/databaseEventBus";

/** What a repository is built over: the store's driver and its change events. */
export interface StoreContext {
  readonly driver: DatabaseDriver;
  readonly events: DatabaseEventBus;
}

/**
 * An open write transaction together with the event batch that is
 * dispatched after its COMMIT. Methods named "...In" take one, so a caller
 * can put several repositories' writes into one transaction.
 */
export interface StoreTx extends DatabaseDriver {
  readonly batch: EventBatch;
}

class BatchedTransaction implements StoreTx {
  readonly writeBlobSlice?: (cell: BlobCell, offset: number, bytes: Uint8Array) => Promise<void>;

  constructor(
    private readonly tx: DatabaseDriver,
    readonly batch: EventBatch,
  ) {
    this.writeBlobSlice = tx.writeBlobSlice?.bind(tx);
  }

  exec(sql: string, params?: readonly SqlValue[]): Promise<void> {
    return this.tx.exec(sql, params);
  }

  query<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.tx.query<T>(sql, params);
  }

  queryBytes<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.tx.queryBytes ? this.tx.queryBytes<T>(sql, params) : this.tx.query<T>(sql, params);
  }

  transaction<T>(body: (tx: DatabaseDriver) => Promise<T>): Promise<T> {
    return this.tx.transaction(() => body(this));
  }

  close(): Promise<void> {
    return this.tx.close();
  }

  openNamed(name: string, options: OpenNamedOptions): Promise<DatabaseDriver> {
    return this.tx.openNamed(name, options);
  }
}

/** One transaction whose events reach listeners only when it commits. */
export function writeTransaction<T>(store: StoreContext, body: (tx: StoreTx) => Promise<T>): Promise<T> {
  return store.events.transaction(store.driver, (tx, batch) => body(new BatchedTransaction(tx, batch)));
}
