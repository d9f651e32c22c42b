import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import type { ImapLocalEmails, ImapSyncStateRepo } from "@corvanta/core/adapters/imap";
import type { Changes } from "@corvanta/core/models/sync";
import { EmailRepo } from "../repositories/emailRepo";
import { ImapSyncStateRepo as StoreSyncStateRepo } from "../repositories/imapSyncStateRepo";
import { recordingQueries } from "../testing/queryPlans";

import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import {
  applyChanges,
  message,
  openImapAccount,
  storedIds,
  type ImapTestAccount,
} from "../testing/imapAccounts";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "@corvanta/desktop-shared/testing/loopbackPeers";

const NO_CURSOR = { cursor: null, lastSyncedAt: null };
const NO_CHANGES: Changes = { added: [], updated: [], removedIds: [], newState: NO_CURSOR };
const BASE = "IMAP4rev1 LITERAL+ SASL-IR AUTH=PLAIN IDLE ENABLE UIDPLUS MOVE";

type PathName = "QRESYNC" | "CONDSTORE" | "slow";
const CAPABILITIES: Record<PathName, string | undefined> = {
  QRESYNC: undefined,
  CONDSTORE: `${BASE} CONDSTORE`,
  slow: BASE,
};

let host: HostHarness;
let pki: TestPki;
const servers = new Map<PathName, DovecotPeer>();
const opened: ImapTestAccount[] = [];

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  const started = await Promise.all(
    (Object.keys(CAPABILITIES) as PathName[]).map(async (path) => {
      const capability = CAPABILITIES[path];
      return [path, await startDovecot(pki, { imaps: true, ...(capability && { capability }) })] as const;
    }),
  );
  for (const [path, server] of started) servers.set(path, server);
}, 90_000);

afterEach(async () => {
  await Promise.all(opened.splice(0).map((account) => account.dispose()));
});

afterAll(async () => {
  await Promise.all([...servers.values()].map((server) => server.stop()));
  await host?.close();
  pki?.remove();
});

async function account(path: PathName = "QRESYNC"): Promise<ImapTestAccount> {
  const opening = await openImapAccount(host, servers.get(path) as DovecotPeer);
  opened.push(opening);
  return opening;
}

/** One delta, stored as the sync engine stores it. */
async function pull(subject: ImapTestAccount): Promise<Changes> {
  const changes = await subject.adapter.getChanges(NO_CURSOR);
  await applyChanges(subject.db, subject.accountId, changes);
  return changes;
}

function mailboxStatus(subject: ImapTestAccount): Record<string, string> {
  const line = subject.doveadm("mailbox status", "uidvalidity highestmodseq uidnext", "INBOX");
  return Object.fromEntries([...line.matchAll(/(\w+)=(\d+)/g)].map((match) => [match[1], match[2]]));
}

const ids = (list: ReadonlyArray<{ id: string }>): string[] => list.map((email) => email.id).sort();
const inbox = (uid: number): string => `INBOX\u0000${uid}`;

describe.each<[PathName, RegExp, RegExp | null]>([
  ["QRESYNC", /^SELECT INBOX \(QRESYNC \(\d+ \d+\)\)$/, /CHANGEDSINCE \d+ VANISHED/],
  ["CONDSTORE", /^SELECT INBOX \(CONDSTORE\)$/, /CHANGEDSINCE \d+\)$/],
  ["slow", /^SELECT INBOX$/, /^UID FETCH [\d:,]+ \(UID FLAGS\)$/],
])("the %s path", (path, selectCommand, changeCommand) => {
  it("starts with a full scan whose cursor matches the server, then follows another client's changes", async () => {
    const subject = await account(path);
    for (const name of ["first", "second", "third"]) subject.deliver(message(name));

    const scan = await pull(subject);
    expect(ids(scan.added)).toEqual([inbox(1), inbox(2), inbox(3)]);
    const status = mailboxStatus(subject);
    const state = await new StoreSyncStateRepo(subject.db.driver).get(subject.accountId, "INBOX");
    expect(state).toMatchObject({
      uidValidity: Number(status.uidvalidity),
      lastHighestUid: Number(status.uidnext) - 1,
    });
    if (path !== "slow") expect(state?.highestModSeq).toBe(BigInt(status.highestmodseq as string));

    const stored = await subject.db.emails.get(subject.accountId, inbox(1));
    subject.doveadm("flags add", "\\Flagged", "mailbox", "INBOX", "uid", "1");
    subject.doveadm("expunge", "mailbox", "INBOX", "uid", "2");
    subject.deliver(message("fourth"));
    const commands = subject.transcript.from();
    const delta = await pull(subject);

    expect(ids(delta.added)).toEqual([inbox(4)]);
    expect(delta.removedIds).toEqual([inbox(2)]);
    expect(delta.updated).toHaveLength(1);
    expect(delta.updated[0]).toMatchObject({
      id: inbox(1),
      isStarred: true,
      subject: "first",
      from: { email: "jane@example.org", name: "Jane Doe" },
      receivedAt: new Date(stored?.receivedAt as number),
      sentAt: new Date(stored?.sentAt as number),
    });
    expect(commands().some((line) => selectCommand.test(line))).toBe(true);
    if (changeCommand) expect(commands().some((line) => changeCommand.test(line))).toBe(true);
    if (path !== "QRESYNC") expect(commands().join("\n")).not.toContain("QRESYNC");
    expect(await storedIds(subject.db, subject.accountId, "INBOX")).toEqual([inbox(1), inbox(3), inbox(4)]);
  });

  it("reports no update for flags the store does not keep", async () => {
    const subject = await account(path);
    for (const name of ["a", "b"]) subject.deliver(message(name));
    await pull(subject);
    subject.doveadm("flags add", "\\Answered $Forwarded", "mailbox", "INBOX", "ALL");
    const delta = await pull(subject);
    expect(delta.updated).toEqual([]);
    expect(delta.added).toEqual([]);
  });
});

describe("the store reads of a delta", () => {
  /** Three stored messages, and a second adapter whose store reads are recorded. */
  async function recordedReader() {
    const subject = await account();
    for (const name of ["one", "two", "three"]) subject.deliver(message(name));
    await pull(subject);
    const recorded = recordingQueries(subject.db.driver);
    const reader = subject.newAdapter({
      emailRepo: new EmailRepo({ driver: recorded.driver, events: subject.db.events }),
    });
    return { subject, recorded, reader };
  }

  it("reads the folder's ids and flags, and full rows only of the messages whose flags changed", async () => {
    const { subject, recorded, reader } = await recordedReader();
    subject.doveadm("flags add", "\\Seen", "mailbox", "INBOX", "uid", "2");

    const delta = await reader.getChanges(NO_CURSOR);
    expect(delta.updated).toMatchObject([{ id: inbox(2), isRead: true, subject: "two" }]);
    const wideReads = recorded.queries.filter((query) => query.sql.includes("headers_json"));
    expect(wideReads.map((query) => query.params.slice(1))).toEqual([[inbox(2)]]);
  });

  it("reads the folder's every key once an adapter, then only the keys of the messages a delta names", async () => {
    const { subject, recorded, reader } = await recordedReader();
    // Each read of keys: "folder" for a page of the folder's, else the ids it names.
    const keyReads = () => {
      const reads = recorded.queries.filter((query) => query.sql.includes("json_group_array"));
      recorded.queries.length = 0;
      return reads.map((query) => (query.sql.includes(" IN (") ? query.params.slice(2) : "folder"));
    };
    const whole = "folder";

    // The first delta's session repairs compare the whole folder; the high-water mark is one key.
    expect(await reader.getChanges(NO_CURSOR)).toMatchObject({ added: [], updated: [], removedIds: [] });
    expect(keyReads()).toEqual([[inbox(3)], whole]);

    // A quiet delta reads the mark's key alone.
    expect(await reader.getChanges(NO_CURSOR)).toMatchObject({ added: [], updated: [], removedIds: [] });
    expect(keyReads()).toEqual([[inbox(3)]]);

    subject.doveadm("flags add", "\\Seen", "mailbox", "INBOX", "uid", "2");
    const delta = await reader.getChanges(NO_CURSOR);
    expect(delta.updated).toMatchObject([{ id: inbox(2), isRead: true, subject: "two" }]);
    expect(keyReads()).toEqual([[inbox(2)], [inbox(3)]]);
  });

  it("leaves the cursor when the changed rows cannot be read, so the change comes again", async () => {
    const subject = await account();
    for (const name of ["one", "two"]) subject.deliver(message(name));
    await pull(subject);
    const failing: ImapLocalEmails = {
      listSyncKeysByMailbox: (...args) => subject.db.emails.listSyncKeysByMailbox(...args),
      listSyncKeysInMailbox: (...args) => subject.db.emails.listSyncKeysInMailbox(...args),
      listByThread: (...args) => subject.db.emails.listByThread(...args),
      getMany: () => Promise.reject(new Error("store closed")),
    };
    subject.doveadm("flags add", "\\Flagged", "mailbox", "INBOX", "uid", "1");
    await expect(subject.newAdapter({ emailRepo: failing }).getChanges(NO_CURSOR)).rejects.toThrow();
    const again = await pull(subject);
    expect(again.updated).toMatchObject([{ id: inbox(1), isStarred: true, subject: "one" }]);
  });
});

describe("renumbering", () => {
  it("stores each message once under its new UID after UIDVALIDITY changes", async () => {
    const subject = await account();
    for (const name of ["one", "two"]) subject.deliver(message(name));
    await pull(subject);
    subject.doveadm("expunge", "mailbox", "INBOX", "ALL");
    for (const name of ["one", "two"]) subject.deliver(message(name));
    const validity = Number(mailboxStatus(subject).uidvalidity);
    subject.doveadm("mailbox update", "--uid-validity", String(validity + 7), "INBOX");

    const delta = await pull(subject);
    expect(ids(delta.added)).toEqual([inbox(3), inbox(4)]);
    expect(delta.removedIds.sort()).toEqual([inbox(1), inbox(2)]);
    const rows = await subject.db.emails.listByMailbox(subject.accountId, "INBOX", { limit: 10 });
    expect(rows.map((row) => row.subject).sort()).toEqual(["one", "two"]);
  });
});

describe("new mail is never lost", () => {
  it("brings back messages of a delta the store never committed", async () => {
    const subject = await account();
    subject.deliver(message("stored"));
    await pull(subject);
    subject.deliver(message("lost once"));
    subject.deliver(message("lost twice"));
    // The engine's commit of this delta fails: nothing of it reaches the store.
    const dropped = await subject.adapter.getChanges(NO_CURSOR);
    expect(ids(dropped.added)).toEqual([inbox(2), inbox(3)]);
    const again = await pull(subject);
    expect(ids(again.added)).toEqual([inbox(2), inbox(3)]);
    expect(await storedIds(subject.db, subject.accountId, "INBOX")).toEqual([inbox(1), inbox(2), inbox(3)]);
  });

  it("brings back messages of a run aborted after their headers arrived", async () => {
    const subject = await account();
    subject.deliver(message("stored"));
    await pull(subject);
    subject.deliver(message("arrives during shutdown"));
    const controller = new AbortController();
    const repo = new StoreSyncStateRepo(subject.db.driver);
    const aborting: ImapSyncStateRepo = {
      get: (accountId, mailboxId) => repo.get(accountId, mailboxId),
      put: async (state) => {
        await repo.put(state);
        controller.abort();
      },
    };
    const interrupted = subject.newAdapter({ syncStateRepo: aborting });
    await expect(interrupted.getChanges(NO_CURSOR, { signal: controller.signal })).rejects.toThrow(
      "getChanges aborted by shutdown barrier",
    );
    const next = await pull(subject);
    expect(ids(next.added)).toEqual([inbox(2)]);
  });
});

describe("the first scan of a large INBOX", () => {
  const MESSAGES = 300;
  const headerFetches = (lines: string[]) =>
    lines.filter((line) => /^UID FETCH .*HEADER\.FIELDS/.test(line)).length;

  /** MESSAGES small messages at UIDs 1…MESSAGES, in one import. */
  function importMessages(subject: ImapTestAccount): void {
    const dir = mkdtempSync(join(tmpdir(), "corvanta-scan-"));
    // Dovecot's mail processes may run as another account: the mbox must be theirs to read.
    chmodSync(dir, 0o777);
    const mbox = join(dir, "inbox.mbox");
    const mails = Array.from(
      { length: MESSAGES },
      (_, i) => `From jane@example.org Tue Mar  5 08:00:00 2024\n${message(`m${i + 1}`)}\n`,
    );
    writeFileSync(mbox, mails.join(""), { mode: 0o644 });
    try {
      subject.doveadm("import", `mbox:${dir}:INBOX=${mbox}`, "", "all");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }

  it("stores the newest headers while the older ones are fetched, and writes the cursor after all", async () => {
    const subject = await account();
    importMessages(subject);
    const stateRepo = new StoreSyncStateRepo(subject.db.driver);
    const commands = subject.transcript.from();
    const parts: { uids: number[]; fetchesAtHandOver: number; fetchesAfterStore: number; cursor: unknown }[] =
      [];
    const changes = await subject.adapter.getChanges(NO_CURSOR, {
      storeAdded: async (part) => {
        const fetchesAtHandOver = headerFetches(commands());
        const cursor = await stateRepo.get(subject.accountId, "INBOX");
        await applyChanges(subject.db, subject.accountId, { ...NO_CHANGES, added: part });
        const uids = part.map((email) => Number(email.id.split("\u0000")[1]));
        parts.push({ uids, fetchesAtHandOver, fetchesAfterStore: headerFetches(commands()), cursor });
      },
    });

    const range = (uids: number[]) => [Math.min(...uids), Math.max(...uids), uids.length];
    // Newest first; the next batch is already asked for while one is stored.
    expect(parts.map((part) => range(part.uids))).toEqual([
      [51, 300, 250],
      [1, 50, 50],
    ]);
    expect(parts.map((part) => [part.fetchesAtHandOver, part.fetchesAfterStore])).toEqual([
      [1, 2],
      [2, 2],
    ]);
    expect(parts.map((part) => part.cursor)).toEqual([null, null]);
    expect(changes.added).toEqual([]);
    expect(await storedIds(subject.db, subject.accountId, "INBOX")).toHaveLength(MESSAGES);
    expect(await stateRepo.get(subject.accountId, "INBOX")).toMatchObject({ lastHighestUid: MESSAGES });
  });
});

describe("session repairs", () => {
  it("refetches husks' headers and purges rows the server no longer lists, once per adapter", async () => {
    const subject = await account();
    for (const name of ["kept", "husk"]) subject.deliver(message(name));
    await pull(subject);
    // A failed header parse left a husk; a renumbering long ago left a row of no message.
    const husk = await subject.db.emails.get(subject.accountId, inbox(2));
    await subject.db.commitEnvelopes(
      subject.accountId,
      "INBOX",
      [
        {
          ...(husk as NonNullable<typeof husk>),
          subject: "",
          messageId: null,
          from: { address: "", displayName: null },
        },
        { ...(husk as NonNullable<typeof husk>), id: inbox(1_000), subject: "stale" },
      ],
      [["INBOX"], ["INBOX"]],
    );
    const fresh = subject.newAdapter();
    const repaired = await fresh.getChanges(NO_CURSOR);
    expect(repaired.added.map((email) => [email.id, email.subject])).toEqual([[inbox(2), "husk"]]);
    expect(repaired.removedIds).toEqual([inbox(1_000)]);
    await applyChanges(subject.db, subject.accountId, repaired);
    expect((await fresh.getChanges(NO_CURSOR)).added).toEqual([]);
    expect(await storedIds(subject.db, subject.accountId, "INBOX")).toEqual([inbox(1), inbox(2)]);
  });
});

describe("moves", () => {
  it("carries a moved message's copy in the delta that removes it, so one folder always lists it", async () => {
    const subject = await account();
    subject.doveadm("mailbox create", "Archive");
    subject.deliver(message("to archive"));
    await pull(subject);
    await subject.adapter.moveToMailbox([inbox(1)], "Archive");

    const delta = await subject.adapter.getChanges(NO_CURSOR);
    expect(delta.removedIds).toEqual([inbox(1)]);
    const copy = delta.added.find((email) => email.mailboxIds.includes("Archive"));
    expect(copy).toMatchObject({ id: "Archive\u00001", subject: "to archive", mailboxIds: ["Archive"] });
    await applyChanges(subject.db, subject.accountId, delta);
    expect(await storedIds(subject.db, subject.accountId, "Archive")).toEqual(["Archive\u00001"]);
    expect(await storedIds(subject.db, subject.accountId, "INBOX")).toEqual([]);
    // Reported once: the next delta carries nothing of it.
    expect((await pull(subject)).added).toEqual([]);
  });
});
