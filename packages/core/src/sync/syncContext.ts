import type { Email, EmailStub } from "../models/email";
import type { EmailRow } from "../models/emailRow";
import type { Logger } from "../observability/logger";
import type { SyncClock } from "./clock";
import type { BodyHydratorPort } from "./syncEngineDeps";
import type { SyncStore } from "./syncStore";

export type RowMapper = (emails: readonly (EmailStub | Email)[]) => EmailRow[];

/** What the write-side steps of a sync share with the engine that runs them. */
export interface SyncContext {
  store: SyncStore;
  bodyHydrator: BodyHydratorPort;
  clock: SyncClock;
  log: Logger;
  signal: AbortSignal | undefined;
  /** Rows with the account's notability context. */
  rowsOf(accountId: string, emails: readonly (EmailStub | Email)[]): Promise<EmailRow[]>;
  /** The account's notability context read once, for a pull that maps several batches. */
  rowMapper(accountId: string): Promise<RowMapper>;
  scheduleMailboxRefresh(accountId: string): void;
  /** Never throws. */
  notifyNewEmails(accountId: string, stubs: readonly EmailStub[]): void;
  healOrphanedEnvelopes(accountId: string, ids: readonly string[]): Promise<void>;
  bootstrap(accountId: string): Promise<void>;
}

/** Newest first: the hydrator runs smaller priorities first. */
export function queueBodies(ctx: SyncContext, accountId: string, stubs: readonly EmailStub[]): void {
  for (const stub of stubs) {
    ctx.bodyHydrator.enqueue(accountId, stub.id, -stub.receivedAt.getTime(), stub.size);
  }
}
