import type { DatabaseDriver } from "../drivers/types";

export interface Migration {
  version: number;
  /** One or more statements. */
  sql: string;
  /** Runs in place of `sql`, with the transaction's driver. */
  up?: (tx: DatabaseDriver) => Promise<void>;
}
