import { execFileSync } from "node:child_process";

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { IMAPAdapter } from "@corvanta/core/adapters/imap";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { nullPowerEvents } from "@corvanta/core/platform/powerEvents";
import {
  registerAccountPersister,
  writeAccountRow,
} from "@corvanta/core/platform/tokenStore/accountPersister";
import { ActionQueue } from "@corvanta/core/sync/actionQueue/actionQueue";
import { MutationRunner } from "@corvanta/core/sync/mutations/mutationRunner";
import { dispatchPendingOp } from "@corvanta/core/sync/mutations/pendingOp";
import {
  registerMutationRunner,
  resetMutationRunnerRegistry,
} from "@corvanta/core/sync/mutations/runnerRegistry";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";
import { ImapSyncStateRepo } from "@corvanta/database/repositories/imapSyncStateRepo";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { harnessSockets } from "@corvanta/desktop-shared/testing/harnessSockets";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { type DovecotPeer, makeTestPki, startDovecot } from "@corvanta/desktop-shared/testing/loopbackPeers";

import { registerAdapterRegistry } from "../startup/adapterRegistry";
import { getSyncEngine, registerSyncEngine } from "../startup/syncEngineRegistry";
import { inboxStoreInitialState, useInboxStore } from "./inboxStore";

const SPECIAL_USE = `namespace inbox {
  inbox = yes
  mailbox Archive {
    auto = subscribe
    special_use = \\Archive
  }
  mailbox Trash {
    auto = subscribe
    special_use = \\Trash
  }
  mailbox Work {
    auto = subscribe
  }
}`;

let host: HostHarness;
let dovecot: DovecotPeer;
let db: Database;
let queue: ActionQueue;
let runner: MutationRunner;
let stopRunner: () => void;
const adapters: IMAPAdapter[] = [];
const users = { a: `alice-${process.pid}`, b: `bob-${process.pid}` };
const store = () => useInboxStore.getState();

function doveadm(user: string, ...args: string[]): string {
  return execFileSync("doveadm", ["-c", dovecot.config, ...args.slice(0, 1), "-u", user, ...args.slice(1)], {
    encoding: "utf8",
  });
}

/** "uid flags" of every message of a folder, as the server has them. */
function serverFlags(user: string, mailbox: string): string[] {
  const out = doveadm(user, "fetch", "uid flags", "mailbox", mailbox, "ALL");
  const lines: string[] = [];
  let uid = "";
  for (const line of out.split("\n")) {
    if (line.startsWith("uid: ")) uid = line.slice(5).trim();
    if (line.startsWith("flags: ") || line === "flags:") lines.push(`${uid} ${line.slice(6).trim()}`.trim());
  }
  return lines;
}

const messageOf = (subject: string) =>
  `From: Sender <sender@example.org>\r\nTo: you@example.org\r\nSubject: ${subject}\r\nDate: Tue, 15 Dec 2026 10:00:00 +0000\r\nMessage-ID: <${subject.replace(/\W/g, "")}-${Math.random()}@example.org>\r\n\r\nBody of ${subject}\r\n`;

function storedAccount(id: string, user: string): StoredAccount {
  return {
    id,
    provider: "imap",
    email: `${user}@example.org`,
    displayName: user,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
    imap: { host: "localhost", port: dovecot.imapsPort ?? dovecot.port, secure: true, user, pass: "pass" },
  };
}

function adapterFor(
  id: string,
  user: string,
  createTransport: ReturnType<typeof harnessSockets>,
): IMAPAdapter {
  const adapter = new IMAPAdapter({
    host: "localhost",
    port: dovecot.imapsPort ?? dovecot.port,
    secure: true,
    user,
    pass: "pass",
    accountId: id,
    accountName: user,
    createTransport,
    syncStateRepo: new ImapSyncStateRepo(db.driver),
    emailRepo: db.emails,
  });
  adapters.push(adapter);
  return adapter;
}

const adapterOf = (accountId: string) =>
  store().accounts.find((entry) => entry.account.id === accountId)?.adapter ?? null;

async function idOf(accountId: string, mailbox: string, subject: string): Promise<string> {
  const rows = await db.emails.listByMailbox(accountId, mailbox, { limit: 100 });
  const row = rows.find((r) => r.subject === subject);
  if (!row) throw new Error(`no "${subject}" in ${mailbox} of ${accountId}`);
  return row.id;
}

async function settle(): Promise<void> {
  for (let round = 0; round < 4; round++) {
    await queue.idle();
    await runner.idle();
  }
}

beforeAll(async () => {
  const pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  const sockets = harnessSockets(host);
  dovecot = await startDovecot(pki, { imaps: true, configExtra: SPECIAL_USE });
  for (const user of [users.a, users.b]) {
    for (const subject of ["First", "Second", "Third"])
      dovecot.deliver(user, messageOf(`${subject} for ${user}`));
  }
  useInboxStore.setState(inboxStoreInitialState, true);
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  registerAccountPersister((account) => writeAccountRow(mailStoreAccountRows, account));
  registerAdapterRegistry(
    () => undefined,
    () => undefined,
  );
  const engine = new SyncEngine({
    db,
    resolver: adapterOf,
    bodyHydrator: { enqueue: () => undefined, prioritize: () => undefined },
    powerEvents: nullPowerEvents,
  });
  registerSyncEngine(engine);
  runner = new MutationRunner({ db, qc: createDatabaseQueryClient() });
  resetMutationRunnerRegistry();
  registerMutationRunner(runner);
  stopRunner = runner.start();
  queue = new ActionQueue({
    db,
    resolveAdapter: adapterOf,
    dispatch: dispatchPendingOp,
    powerEvents: nullPowerEvents,
  });
  await queue.start();

  await store().addAccount(storedAccount("A", users.a), adapterFor("A", users.a, sockets));
  expect(store().syncStatusByAccount.get("A")?.state).toBe("bootstrapping");
  await store().addAccount(storedAccount("B", users.b), adapterFor("B", users.b, sockets));
  await vi.waitFor(
    async () => {
      expect(await db.emails.countForAccount("A")).toBe(3);
      expect(await db.emails.countForAccount("B")).toBe(3);
    },
    { timeout: 20_000, interval: 100 },
  );
}, 120_000);

afterAll(async () => {
  queue?.stop();
  stopRunner?.();
  resetMutationRunnerRegistry();
  await Promise.all(adapters.map((adapter) => adapter.disconnect().catch(() => undefined)));
  resetDatabase();
  await dovecot?.stop();
  host?.close();
});

describe("the inbox store over two Dovecot accounts", () => {
  it("added both accounts with their rows, and both store the same INBOX uid ids", async () => {
    const idsA = (await db.emails.listByMailbox("A", "INBOX", { limit: 10 })).map((r) => r.id).sort();
    const idsB = (await db.emails.listByMailbox("B", "INBOX", { limit: 10 })).map((r) => r.id).sort();
    expect(idsA).toEqual(idsB);
    expect(store().accountOrder).toEqual(["A", "B"]);
  });

  it("stars only B's message when B's inbox is focused", async () => {
    const id = await idOf("B", "INBOX", `First for ${users.b}`);
    store().setFocusedMailboxId("INBOX", "B");
    await store().toggleEmailStarred(id);
    await settle();
    expect(serverFlags(users.b, "INBOX")).toContain("1 \\Flagged");
    expect(serverFlags(users.a, "INBOX").some((line) => line.includes("\\Flagged"))).toBe(false);
  });

  it("marks read, archives, moves and trashes on the server", async () => {
    store().setFocusedMailboxId("INBOX", "A");
    const first = await idOf("A", "INBOX", `First for ${users.a}`);
    const second = await idOf("A", "INBOX", `Second for ${users.a}`);
    const third = await idOf("A", "INBOX", `Third for ${users.a}`);
    await store().markEmailRead(first, true, "A");
    await settle();
    expect(serverFlags(users.a, "INBOX")).toContain("1 \\Seen");
    await store().archiveEmail(first, "A");
    await store().moveEmailToMailbox(second, "Work", "A");
    await store().trashEmail(third, "A");
    await settle();
    expect(serverFlags(users.a, "INBOX")).toEqual([]);
    expect(serverFlags(users.a, "Archive")).toHaveLength(1);
    expect(serverFlags(users.a, "Work")).toHaveLength(1);
    expect(serverFlags(users.a, "Trash")).toHaveLength(1);
    expect(store().recentMoveTargets.map((t) => t.mailboxId)).toEqual(["Work"]);
    expect(serverFlags(users.b, "INBOX")).toHaveLength(3);
  });

  it("empties the trash on the server", async () => {
    dovecot.deliver(users.b, messageOf("Old news"), "Trash");
    dovecot.deliver(users.b, messageOf("Older news"), "Trash");
    await getSyncEngine().hydrateRoleFolder("B", "Trash");
    await vi.waitFor(
      async () => expect(await db.emails.listByMailbox("B", "Trash", { limit: 10 })).toHaveLength(2),
      {
        timeout: 10_000,
      },
    );
    expect(await store().permanentlyDeleteAllInMailbox("B", "Trash")).toEqual({ count: 2 });
    expect(await db.emails.listByMailbox("B", "Trash", { limit: 10 })).toEqual([]);
    await settle();
    await vi.waitFor(() => expect(serverFlags(users.b, "Trash")).toEqual([]), { timeout: 10_000 });
    expect(serverFlags(users.b, "INBOX")).toHaveLength(3);
    await vi.waitFor(() => expect(store().toasts[0]?.message).toBe("Cleaned up 2 messages"), {
      timeout: 5_000,
    });
  });

  it("a message trashed and the Trash emptied before the Trash syncs is gone from the server", async () => {
    const subject = `Second for ${users.b}`;
    const id = await idOf("B", "INBOX", subject);
    const subjects = (mailbox: string) => doveadm(users.b, "fetch", "hdr.subject", "mailbox", mailbox, "ALL");
    await store().trashEmail(id, "B");
    // The row keeps its INBOX id until the Trash syncs; the delete names that id.
    expect((await db.emails.listByMailbox("B", "Trash", { limit: 10 })).map((row) => row.id)).toEqual([id]);
    expect(await store().permanentlyDeleteAllInMailbox("B", "Trash")).toEqual({ count: 1 });
    await settle();
    await vi.waitFor(() => expect(subjects("Trash")).not.toContain(subject), { timeout: 10_000 });
    expect(subjects("INBOX")).not.toContain(subject);
    expect(serverFlags(users.b, "INBOX")).toHaveLength(2);
  });
});
