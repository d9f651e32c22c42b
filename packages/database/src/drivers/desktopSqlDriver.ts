import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import { bytesToBase64 } from "@corvanta/core/utils/base64";

import { isAbsolutePath, joinPath } from "./absolutePath";
import { asHostError } from "./hostError";
import { toHostParams } from "./hostParams";
import { decodeTaggedBytes } from "./hostRows";
import { TransactionChains } from "./transactionChains";
import type { BlobCell, DatabaseDriver, OpenNamedOptions, SqlRow, SqlValue } from "./types";

export type HostInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

export interface DesktopSqlOpenOptions {
  /** The SQLCipher raw-key literal; absent for a plain file. */
  encryptionKey?: string;
}

/**
 * One page's view of the host's databases: the driver, key and transaction
 * chain of each path. Per path rather than per driver object, so every
 * driver for a path shares one chain.
 */
export class DesktopSqlPage {
  readonly chains = new TransactionChains();
  private readonly drivers = new Map<string, DesktopSqlDriver>();
  private readonly keys = new Map<string, string | undefined>();

  constructor(private readonly hostInvoke: HostInvoke) {}

  async call<T>(command: string, args: Record<string, unknown>): Promise<T> {
    try {
      return (await this.hostInvoke(command, args)) as T;
    } catch (reason) {
      throw asHostError(reason);
    }
  }

  async open(path: string, options: DesktopSqlOpenOptions = {}): Promise<DesktopSqlDriver> {
    if (!isAbsolutePath(path)) throw new Error(`[DesktopSqlDriver] absolute path required, got: ${path}`);
    const existing = this.drivers.get(path);
    if (existing) {
      if (this.keys.get(path) !== options.encryptionKey) {
        throw new Error(`[DesktopSqlDriver] attempted to reopen ${path} with a different encryption key`);
      }
      return existing;
    }
    const args: Record<string, unknown> = { path };
    if (options.encryptionKey !== undefined) args.encryptionKey = options.encryptionKey;
    await this.call("db_open", args);
    const driver = new DesktopSqlDriver(this, path);
    this.drivers.set(path, driver);
    this.keys.set(path, options.encryptionKey);
    return driver;
  }

  async close(path: string): Promise<void> {
    this.drivers.delete(path);
    this.keys.delete(path);
    await this.call("db_close", { path });
  }
}

/** Statements straight to the host, for code already inside the path's turn. */
class HostStatements {
  /**
   * What every statement's arguments carry besides its own: for a
   * transaction's statements the mark that makes the host run them only
   * inside this window's open transaction.
   */
  private readonly scope: { path: string; inTransaction?: true };

  constructor(
    protected readonly page: DesktopSqlPage,
    readonly path: string,
    inTransaction = false,
  ) {
    this.scope = inTransaction ? { path, inTransaction: true } : { path };
  }

  protected async sendExec(sql: string, params?: readonly SqlValue[], scope = this.scope): Promise<void> {
    await this.page.call("db_exec", { ...scope, sql, params: toHostParams(params) });
  }

  protected async sendBatch(sql: string): Promise<void> {
    await this.page.call("db_exec_batch", { ...this.scope, sql });
  }

  // Async, so that a failure to build the arguments rejects like the host's own errors.
  protected async sendQuery<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.page.call<T[]>("db_query", { ...this.scope, sql, params: toHostParams(params) });
  }

  /** On the host's reader connection for the file, beside its other statements. */
  protected async sendQueryCommitted<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.page.call<T[]>("db_query_committed", {
      path: this.path,
      sql,
      params: toHostParams(params),
    });
  }

  /** BLOBs come back as base64 under one tag, a fraction of the text of number arrays. */
  protected async sendQueryBytes<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    const rows = await this.page.call<T[]>("db_query", {
      ...this.scope,
      sql,
      params: toHostParams(params),
      compactBytes: true,
    });
    return decodeTaggedBytes(rows);
  }

  protected async sendBlobSlice(cell: BlobCell, offset: number, bytes: Uint8Array): Promise<void> {
    await this.page.call("db_blob_write", { ...this.scope, ...cell, offset, bytes: bytesToBase64(bytes) });
  }

  /** The engine reads the image's bytes from the host itself, so they never cross as text. */
  protected async sendImageUrl(sql: string, params?: readonly SqlValue[]): Promise<string | null> {
    return this.page.call<string | null>("db_image_url", {
      path: this.path,
      sql,
      params: toHostParams(params),
    });
  }
}

/** The host's database commands for one path, transactions ordered within the page. */
export class DesktopSqlDriver extends HostStatements implements DatabaseDriver {
  /** Opens through the page's own host connection. */
  static open(path: string, options?: DesktopSqlOpenOptions): Promise<DesktopSqlDriver> {
    return defaultPage().open(path, options);
  }

  exec(sql: string, params?: readonly SqlValue[]): Promise<void> {
    return this.page.chains.after(this.path, () => this.sendExec(sql, params));
  }

  execBatch(sql: string): Promise<void> {
    return this.page.chains.after(this.path, () => this.sendBatch(sql));
  }

  query<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.page.chains.after(this.path, () => this.sendQuery<T>(sql, params));
  }

  queryBytes<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.page.chains.after(this.path, () => this.sendQueryBytes<T>(sql, params));
  }

  queryImageUrl(sql: string, params?: readonly SqlValue[]): Promise<string | null> {
    return this.page.chains.after(this.path, () => this.sendImageUrl(sql, params));
  }

  /** Sent at once: the host's reader sees the last commit whatever the chain holds. */
  queryCommitted<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.sendQueryCommitted<T>(sql, params);
  }

  transaction<T>(body: (tx: DatabaseDriver) => Promise<T>): Promise<T> {
    return this.page.chains.run(this.path, async () => {
      const tx = new TransactionDriver(this.page, this.path, this);
      // The body's statements follow BEGIN to the host without waiting for
      // its answer, which saves the transaction a round trip: the host runs
      // them in order, and only inside this window's transaction, so should
      // BEGIN fail they are refused rather than run one by one.
      const [opened, ran] = await Promise.allSettled([tx.control("BEGIN"), (async () => body(tx))()]);
      tx.end();
      if (opened.status === "rejected" || ran.status === "rejected") {
        // After a refused BEGIN the host ends only a transaction this window
        // had left open, which then holds the body's statements; otherwise
        // it refuses this too.
        await tx.control("ROLLBACK").catch((rollbackError: unknown) => {
          if (opened.status === "fulfilled")
            console.error("[DesktopSqlDriver] rollback failed:", rollbackError);
        });
        throw opened.status === "rejected" ? opened.reason : (ran as PromiseRejectedResult).reason;
      }
      const result = ran.value;
      try {
        await tx.control("COMMIT");
      } catch (commitError) {
        await tx.control("ROLLBACK").catch(() => undefined);
        throw commitError;
      }
      return result;
    });
  }

  close(): Promise<void> {
    return this.page.close(this.path);
  }

  openNamed(name: string, options: OpenNamedOptions): Promise<DatabaseDriver> {
    return openNamedOn(this.page, name, options);
  }
}

/**
 * Inside a transaction: no waiting for the chain, which this body holds.
 * Once the body has settled nothing more is sent: a statement the body left
 * running (a send still in progress when a sibling's failure ended it) would
 * otherwise reach the host after the COMMIT or ROLLBACK, outside any
 * transaction.
 */
class TransactionDriver extends HostStatements implements DatabaseDriver {
  private ended = false;

  constructor(
    page: DesktopSqlPage,
    path: string,
    private readonly owner: DesktopSqlDriver,
  ) {
    super(page, path, true);
  }

  /** BEGIN goes out unmarked (no transaction is open yet); COMMIT and ROLLBACK end only this one. */
  control(sql: "BEGIN" | "COMMIT" | "ROLLBACK"): Promise<void> {
    return sql === "BEGIN" ? this.sendExec(sql, [], { path: this.path }) : this.sendExec(sql);
  }

  end(): void {
    this.ended = true;
  }

  exec(sql: string, params?: readonly SqlValue[]): Promise<void> {
    return this.whileOpen(() => this.sendExec(sql, params));
  }

  execBatch(sql: string): Promise<void> {
    return this.whileOpen(() => this.sendBatch(sql));
  }

  query<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.whileOpen(() => this.sendQuery<T>(sql, params));
  }

  queryBytes<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.whileOpen(() => this.sendQueryBytes<T>(sql, params));
  }

  /** The transaction's own view, as every read inside it. */
  queryCommitted<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.query<T>(sql, params);
  }

  writeBlobSlice(cell: BlobCell, offset: number, bytes: Uint8Array): Promise<void> {
    return this.whileOpen(() => this.sendBlobSlice(cell, offset, bytes));
  }

  private whileOpen<T>(send: () => Promise<T>): Promise<T> {
    if (this.ended)
      return Promise.reject(new Error("[DesktopSqlDriver] statement after its transaction ended"));
    return send();
  }

  /** No savepoint: the inner body is part of the outer transaction. */
  transaction<T>(body: (tx: DatabaseDriver) => Promise<T>): Promise<T> {
    return body(this);
  }

  close(): Promise<void> {
    return this.owner.close();
  }

  openNamed(name: string, options: OpenNamedOptions): Promise<DatabaseDriver> {
    return this.owner.openNamed(name, options);
  }
}

async function openNamedOn(
  page: DesktopSqlPage,
  name: string,
  options: OpenNamedOptions,
): Promise<DatabaseDriver> {
  if (name.includes("/") || name.includes("\\")) {
    throw new Error(`[DesktopSqlDriver] openNamed requires a bare filename, got: ${name}`);
  }
  if (!options?.location || !isAbsolutePath(options.location)) {
    throw new Error(
      "[DesktopSqlDriver] openNamed requires options.location set to an absolute directory path",
    );
  }
  return page.open(joinPath(options.location, name));
}

// The page entry registers the bridge's invoke; this package never reaches the bridge itself.
const hostInvokeSlot = loudSlot<HostInvoke>("DesktopSqlHost", "registerDesktopSqlHost");

export const registerDesktopSqlHost = (invoke: HostInvoke): void => hostInvokeSlot.register(invoke);

let pageOfThisWindow: DesktopSqlPage | undefined;

/** The page's one table of databases, over the registered host invoke. */
export function defaultPage(): DesktopSqlPage {
  pageOfThisWindow ??= new DesktopSqlPage(hostInvokeSlot.get());
  return pageOfThisWindow;
}
