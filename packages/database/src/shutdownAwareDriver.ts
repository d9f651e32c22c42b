import { beginOp, endOp } from "@corvanta/core/observability/inFlightOps";
import { reportSlowOperation } from "@corvanta/core/observability/slowOperation";

import type { DatabaseDriver, OpenNamedOptions, SqlRow, SqlValue } from "./drivers/types";

/** Late callers (reminders, photo fetchers) recognise this by name and drop their work. */
export class DatabaseClosingError extends Error {
  override readonly name = "DatabaseClosingError";
  constructor() {
    super("database is shutting down; query rejected");
  }
}

export const SLOW_STATEMENT_MS = 250;

const SHAPE_LENGTH = 60;
// Enough text for the shape of almost any statement, so a multi-row insert of
// many kilobytes is not rewritten whole for every call just to keep 60 characters.
const SHAPE_PREFIX = 512;

const collapsed = (sql: string): string => sql.replace(/\s+/g, " ");

/** The SQL's shape for diagnostics: never its parameters. */
export function statementShape(sql: string): string {
  if (sql.length > SHAPE_PREFIX) {
    // A run of spaces cut at the prefix's end still collapses to one, so
    // all but its last character are those of the whole text.
    const start = collapsed(sql.slice(0, SHAPE_PREFIX)).trimStart();
    if (start.length > SHAPE_LENGTH + 1) return start.slice(0, SHAPE_LENGTH);
  }
  return collapsed(sql).trim().slice(0, SHAPE_LENGTH);
}

type OpLabel = "db.exec" | "db.query" | "db.transaction";

/**
 * Wraps the mail store's driver so shutdown is safe: once the gate closes no
 * statement reaches the host, and close waits for those already sent.
 */
export class ShutdownAwareDriver implements DatabaseDriver {
  readonly execBatch?: (sql: string) => Promise<void>;
  readonly queryBytes?: <T = SqlRow>(sql: string, params?: readonly SqlValue[]) => Promise<T[]>;
  readonly queryImageUrl?: (sql: string, params?: readonly SqlValue[]) => Promise<string | null>;
  readonly queryCommitted?: <T = SqlRow>(sql: string, params?: readonly SqlValue[]) => Promise<T[]>;
  private gateClosed = false;
  private closed: Promise<void> | undefined;
  private readonly inFlight = new Set<Promise<unknown>>();

  constructor(
    private readonly inner: DatabaseDriver,
    private readonly now: () => number = () => performance.now(),
  ) {
    const batch = inner.execBatch?.bind(inner);
    if (batch) this.execBatch = (sql) => this.track(() => batch(sql));
    const bytes = inner.queryBytes?.bind(inner);
    if (bytes) {
      this.queryBytes = <T = SqlRow>(sql: string, params?: readonly SqlValue[]) =>
        this.observe("db.query", statementShape(sql), () => bytes<T>(sql, params));
    }
    const committed = inner.queryCommitted?.bind(inner);
    if (committed) {
      this.queryCommitted = <T = SqlRow>(sql: string, params?: readonly SqlValue[]) =>
        this.observe("db.query", statementShape(sql), () => committed<T>(sql, params));
    }
    const imageUrl = inner.queryImageUrl?.bind(inner);
    if (imageUrl) {
      this.queryImageUrl = (sql: string, params?: readonly SqlValue[]) =>
        this.observe("db.query", statementShape(sql), () => imageUrl(sql, params));
    }
  }

  get isShuttingDown(): boolean {
    return this.gateClosed;
  }

  get pendingCount(): number {
    return this.inFlight.size;
  }

  exec(sql: string, params?: readonly SqlValue[]): Promise<void> {
    return this.observe("db.exec", statementShape(sql), () => this.inner.exec(sql, params));
  }

  query<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.observe("db.query", statementShape(sql), () => this.inner.query<T>(sql, params));
  }

  transaction<T>(body: (tx: DatabaseDriver) => Promise<T>): Promise<T> {
    return this.observe("db.transaction", "transaction", () => this.inner.transaction(body));
  }

  openNamed(name: string, options: OpenNamedOptions): Promise<DatabaseDriver> {
    return this.track(() => this.inner.openNamed(name, options));
  }

  beginShutdown(): void {
    this.gateClosed = true;
  }

  /** Loops because an operation may settle only after another was added. */
  async drain(): Promise<void> {
    while (this.inFlight.size > 0) await Promise.allSettled([...this.inFlight]);
  }

  close(): Promise<void> {
    this.closed ??= (async () => {
      this.beginShutdown();
      await this.drain();
      await this.inner.close();
    })();
    return this.closed;
  }

  private track<T>(work: () => Promise<T>): Promise<T> {
    if (this.gateClosed) return Promise.reject(new DatabaseClosingError());
    const running = work();
    this.inFlight.add(running);
    const forget = () => this.inFlight.delete(running);
    running.then(forget, forget);
    return running;
  }

  private observe<T>(label: OpLabel, shape: string, work: () => Promise<T>): Promise<T> {
    return this.track(async () => {
      const started = this.now();
      const op = beginOp(label, { shape });
      try {
        return await work();
      } finally {
        endOp(op);
        const took = this.now() - started;
        if (took >= SLOW_STATEMENT_MS) reportSlowOperation(label, took, { shape });
      }
    });
  }
}
