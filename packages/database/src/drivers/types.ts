/** The value of one SQL parameter. */
export type SqlValue = string | number | bigint | boolean | null | Uint8Array;

/** One result row: column name to value, as the host answers it. */
export type SqlRow = Record<string, unknown>;

export interface OpenNamedOptions {
  /** An absolute directory. */
  location: string;
}

/** Where one BLOB value is stored: a column of one row of a table. */
export interface BlobCell {
  table: string;
  column: string;
  rowid: number;
}

/** What every module that reads or writes a database talks to. */
export interface DatabaseDriver {
  exec(sql: string, params?: readonly SqlValue[]): Promise<void>;
  /** Several statements without parameters; optional, so callers probe for it. */
  execBatch?(sql: string): Promise<void>;
  query<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  /**
   * As `query`, with BLOB values as `Uint8Array` (where `query` gives arrays of
   * byte numbers); optional, so readers of large BLOBs probe for it.
   */
  queryBytes?<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  /**
   * As `query`, for a reader that may see the file as last committed: outside
   * a transaction it waits neither for this file's transactions (running or
   * queued) nor for its other statements, so a write requested before it may
   * not be seen. Inside a transaction it is `query`. Optional: callers fall
   * back to `query` (see `readCommitted`).
   */
  queryCommitted?<T = SqlRow>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  /**
   * The first column of the first row, when it holds a raster image, as an
   * address the page's image elements load once, shortly after; null when it
   * holds none. Optional: only a host that serves the page has it.
   */
  queryImageUrl?(sql: string, params?: readonly SqlValue[]): Promise<string | null>;
  /**
   * Writes `bytes` at `offset` into the BLOB that `cell` already holds at its
   * full size (a zeroblob), so a large value crosses to the host in slices.
   * Only inside a transaction; optional, so writers probe for it.
   */
  writeBlobSlice?(cell: BlobCell, offset: number, bytes: Uint8Array): Promise<void>;
  /** Commits when the body settles, rolls back when it fails; nesting joins the outer one. */
  transaction<T>(body: (tx: DatabaseDriver) => Promise<T>): Promise<T>;
  close(): Promise<void>;
  openNamed(name: string, options: OpenNamedOptions): Promise<DatabaseDriver>;
}

/** The statements of an open transaction, for writers that join the caller's. */
export type SqlExecutor = Pick<DatabaseDriver, "exec" | "query">;
