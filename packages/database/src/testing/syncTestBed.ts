import { defined } from "@corvanta/core/testing/defined";
import { FakeEmailAdapter, stubOf as toStub } from "@corvanta/core/testing/fakeEmailAdapter";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { resetLogSink, setLogLevels, setLogSink } from "@corvanta/core/observability/logger";
import type { EmailStub } from "@corvanta/core/models/email";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";
import type { SyncEngineDeps } from "@corvanta/core/sync/syncEngineDeps";
import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, openTestMailStore } from "./mailStoreFixtures";

export interface QueuedBody {
  accountId: string;
  emailId: string;
  priority: number;
  envelopeSize: number | undefined;
}

export interface LogLine {
  level: string;
  message: string;
  data: unknown;
}

export interface SyncTestBed {
  db: Database;
  /** The adapter of "a1". */
  adapter: FakeEmailAdapter;
  adapterOf(accountId: string): FakeEmailAdapter;
  clock: ManualClock;
  engine: SyncEngine;
  bodies: QueuedBody[];
  prioritized: string[];
  newMail: { accountId: string; ids: string[] }[];
  synced: string[];
  logs: LogLine[];
  /** Log lines whose text contains `text`. */
  logged(text: string): LogLine[];
  close(): void;
}

export interface SyncTestBedOptions {
  /** Extra accounts beside "a1", each with its own fake adapter. */
  accounts?: string[];
  deps?: (bed: Omit<SyncTestBed, "engine" | "close" | "logged" | "adapterOf">) => Partial<SyncEngineDeps>;
  /** The store the engine writes to, when a test needs to put faults into it. */
  storeOf?: (db: Database) => SyncEngineDeps["db"];
}

/**
 * The engine over a fresh encrypted store through the real host, with a
 * scriptable adapter per account, a manual clock, and every outgoing
 * call (bodies, new mail, synced accounts, logs) recorded.
 */
export async function openSyncTestBed(
  host: HostHarness,
  options: SyncTestBedOptions = {},
): Promise<SyncTestBed> {
  const { db } = await openTestMailStore(host);
  const adapters = new Map<string, FakeEmailAdapter>();
  for (const id of ["a1", ...(options.accounts ?? [])]) {
    await addAccount(db, id);
    adapters.set(id, new FakeEmailAdapter({ accountId: id, accountEmail: `${id}@example.org` }));
  }
  const adapter = defined(adapters.get("a1"));
  const clock = new ManualClock();
  const logs: LogLine[] = [];
  setLogLevels({ "corvanta.sync": "debug" });
  setLogSink((level, namespace, message, data) => {
    if (namespace === "corvanta.sync") logs.push({ level, message, data });
  });
  const base = {
    db,
    adapter,
    clock,
    bodies: [] as QueuedBody[],
    prioritized: [] as string[],
    newMail: [] as { accountId: string; ids: string[] }[],
    synced: [] as string[],
    logs,
  };
  const engine = new SyncEngine({
    db: options.storeOf?.(db) ?? db,
    resolver: (accountId) => adapters.get(accountId) ?? null,
    bodyHydrator: {
      enqueue: (accountId, emailId, priority, envelopeSize) =>
        base.bodies.push({ accountId, emailId, priority, envelopeSize }),
      prioritize: (accountId, emailId) => base.prioritized.push(`${accountId}/${emailId}`),
    },
    onNewEmails: (accountId, stubs: readonly EmailStub[]) =>
      void base.newMail.push({ accountId, ids: stubs.map((stub) => stub.id) }),
    onAccountSynced: (accountId) => void base.synced.push(accountId),
    clock,
    ...options.deps?.(base),
  });
  return {
    ...base,
    engine,
    adapterOf: (accountId) => defined(adapters.get(accountId), `adapter of ${accountId}`),
    logged: (text) => logs.filter((line) => line.message.includes(text)),
    close() {
      engine.stop();
      resetLogSink();
      setLogLevels({});
    },
  };
}

/** An envelope as an adapter delivers it, filed in the inbox unless told otherwise. */
export function stubOf(adapter: FakeEmailAdapter, id: string, fields: Partial<EmailStub> = {}): EmailStub {
  return toStub(
    adapter.server.newEmail({
      id,
      mailboxIds: ["inbox"],
      subject: `Subject ${id}`,
      receivedAt: new Date(Date.UTC(2026, 0, 1)),
      ...fields,
    }),
  );
}

/** Puts messages on the fake server, the newest last. */
export function seedInbox(adapter: FakeEmailAdapter, count: number, prefix = "m"): void {
  for (let i = 1; i <= count; i++) {
    adapter.server.put(
      adapter.server.newEmail({
        id: `${prefix}${i}`,
        mailboxIds: ["inbox"],
        subject: `Subject ${i}`,
        preview: `preview ${i}`,
        receivedAt: new Date(Date.UTC(2026, 0, 1) + i * 60_000),
        size: 100 + i,
      }),
    );
  }
}
