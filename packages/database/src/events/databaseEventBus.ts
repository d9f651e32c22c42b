import type { DatabaseDriver } from "../drivers/types";
import type { DatabaseEvent, DatabaseEventListener } from "./databaseEvent";
import { EventQueue } from "./eventQueue";

/** Where writes inside a batch announce themselves; nothing leaves before the batch succeeds. */
export interface EventBatch {
  emit(event: DatabaseEvent): void;
}

/**
 * The store's change events. Each batch keeps its own queue, so a batch that
 * fails drops only its own events, never those of a writer running beside it.
 */
export class DatabaseEventBus {
  private readonly listeners = new Set<DatabaseEventListener>();

  subscribe(listener: DatabaseEventListener): () => void {
    // A wrapper per subscription, so one listener subscribed twice is two entries.
    const entry: DatabaseEventListener = (event) => listener(event);
    this.listeners.add(entry);
    return () => this.listeners.delete(entry);
  }

  /** At once, to every listener in subscription order; a throwing listener does not stop the rest. */
  emit(event: DatabaseEvent): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        console.error("[DatabaseEventBus] listener threw:", error, event);
      }
    }
  }

  /**
   * Runs `fn` with a batch of its own. When fn succeeds its merged events are
   * dispatched in order; when it fails they are dropped and the failure passes on.
   */
  async withBatch<T>(fn: (batch: EventBatch) => T | Promise<T>): Promise<T> {
    const queue = new EventQueue();
    const result = await fn({ emit: (event) => queue.add(event) });
    for (const event of queue.take()) this.emit(event);
    return result;
  }

  /**
   * A write transaction whose events are dispatched after its COMMIT, and
   * never when it rolls back. A nested transaction on `tx` shares the batch.
   */
  transaction<T>(
    driver: DatabaseDriver,
    body: (tx: DatabaseDriver, batch: EventBatch) => Promise<T>,
  ): Promise<T> {
    return this.withBatch((batch) => driver.transaction((tx) => body(tx, batch)));
  }
}
