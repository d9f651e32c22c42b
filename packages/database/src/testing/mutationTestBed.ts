import { afterEach, beforeEach } from "vitest";

import { ActionQueue } from "@corvanta/core/sync/actionQueue/actionQueue";
import type { RollbackEvent } from "@corvanta/core/sync/mutations/mutation";
import { MutationRunner, logRollbackNotice } from "@corvanta/core/sync/mutations/mutationRunner";
import { dispatchPendingOp } from "@corvanta/core/sync/mutations/pendingOp";
import {
  registerMutationRunner,
  resetMutationRunnerRegistry,
} from "@corvanta/core/sync/mutations/runnerRegistry";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { resetLogSink, setLogLevels, setLogSink } from "@corvanta/core/observability/logger";
import { ScriptedPowerEvents } from "@corvanta/core/testing/scriptedPowerEvents";
import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { SyncClock } from "@corvanta/core/sync/clock";
import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import type { QueryClient } from "@tanstack/react-query";

import type { Database } from "../database";
import { createDatabaseQueryClient } from "../readCache/queryClient";
import type { EmailRow } from "../repositories/emailRow";
import { hostForFile } from "./hostForFile";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "./mailStoreFixtures";

export interface MutationTestBed {
  db: Database;
  qc: QueryClient;
  clock: ManualClock;
  power: ScriptedPowerEvents;
  adapter: FakeEmailAdapter;
  runner: MutationRunner;
  queue: ActionQueue;
  rollbacks: RollbackEvent[];
  /** Messages logged under "corvanta.sync". */
  logs: string[];
  /** Waits until the queue and the runner have nothing left to do. */
  settle(): Promise<void>;
  /** Every table a mail change touches, in a fixed order, for whole-store comparisons. */
  dump(): Promise<Record<string, unknown[]>>;
  close(): void;
}

const DUMPED: Record<string, string> = {
  emails: "account_id, id",
  email_mailboxes: "account_id, email_id, mailbox_id",
  folder_id_index: "account_id, mailbox_id, email_id",
  mailboxes: "account_id, id",
  email_bodies: "account_id, email_id",
  attachments: "account_id, email_id, id",
  email_delete_tombstones: "account_id, email_id",
  mutation_journal: "id",
};

/** Inbox, archive, trash and a label folder, with counts as a server reported them (more than the window holds). */
export async function seedMailbox(db: Database, emails: EmailRow[], memberships: Record<string, string[]>) {
  await db.mailboxes.upsertMany([
    mailboxRow("inbox", { role: "inbox", unreadCount: 40, totalCount: 120 }),
    mailboxRow("archive", { role: "archive", unreadCount: 3, totalCount: 500 }),
    mailboxRow("trash", { role: "trash", unreadCount: 0, totalCount: 7 }),
    mailboxRow("work", { unreadCount: 5, totalCount: 9 }),
  ]);
  await db.emails.insertMany(emails);
  for (const [id, folders] of Object.entries(memberships))
    await db.emailMailboxes.setMemberships("a1", id, folders);
  await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
}

/** A fresh store with account "a1" served by a scriptable fake adapter. */
export async function openMutationTestBed(host: HostHarness): Promise<MutationTestBed> {
  const { db } = await openTestMailStore(host);
  await addAccount(db);
  const adapter = new FakeEmailAdapter({ accountId: "a1", accountEmail: "a1@example.org" });
  const clock = new ManualClock(Date.now());
  return { ...mutationTestBedOver(db, (id) => (id === "a1" ? adapter : null), clock), adapter, clock };
}

/** One host for the test file and, around each test, a fresh bed handed to `onOpen` and closed after it. */
export function openMutationTestBedBeforeEach(onOpen: (bed: MutationTestBed) => void | Promise<void>): void {
  const host = hostForFile();
  let bed: MutationTestBed | undefined;
  beforeEach(async () => {
    bed = await openMutationTestBed(host());
    await onOpen(bed);
  });
  afterEach(() => {
    bed?.close();
    bed = undefined;
  });
}

/**
 * The runner and the queue over `db`, started and registered, on a manual
 * clock near the real time (the repositories date their own rows, such as
 * tombstones, by the system clock).
 */
export function mutationTestBedOver(
  db: Database,
  resolveAdapter: (accountId: string) => EmailAdapter | null,
  clock: SyncClock = new ManualClock(Date.now()),
): Omit<MutationTestBed, "adapter" | "clock"> & { clock: SyncClock } {
  const logs: string[] = [];
  setLogLevels({ "corvanta.sync": "debug" });
  setLogSink((_level, namespace, message) => {
    if (namespace === "corvanta.sync") logs.push(message);
  });
  const power = new ScriptedPowerEvents();
  const qc = createDatabaseQueryClient();
  const rollbacks: RollbackEvent[] = [];
  const runner = new MutationRunner({
    db,
    qc,
    clock,
    onRollback: (event) => {
      rollbacks.push(event);
      logRollbackNotice(event);
    },
  });
  const queue = new ActionQueue({
    db,
    resolveAdapter,
    dispatch: dispatchPendingOp,
    powerEvents: power,
    clock,
  });
  resetMutationRunnerRegistry();
  registerMutationRunner(runner);
  const stopRunner = runner.start();
  const settle = async () => {
    for (let round = 0; round < 5; round += 1) {
      await queue.idle();
      await runner.idle();
    }
  };
  const dump = async () => {
    const tables: Record<string, unknown[]> = {};
    for (const [table, order] of Object.entries(DUMPED)) {
      // The index's observation time is the time of the latest rebuild, by design.
      const columns =
        table === "folder_id_index" ? "account_id, mailbox_id, email_id, sort_received_at" : "*";
      tables[table] = await db.driver.query(`SELECT ${columns} FROM ${table} ORDER BY ${order}`);
    }
    return tables;
  };
  return {
    db,
    qc,
    clock,
    power,
    runner,
    queue,
    rollbacks,
    logs,
    settle,
    dump,
    close() {
      queue.stop();
      stopRunner();
      resetMutationRunnerRegistry();
      resetLogSink();
      qc.clear();
    },
  };
}

export { emailRow };
