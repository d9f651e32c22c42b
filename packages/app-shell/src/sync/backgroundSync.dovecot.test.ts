import { execFileSync } from "node:child_process";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { BackfillScheduler } from "@corvanta/core/sync/backfill/backfillScheduler";
import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { BodyHydrator } from "@corvanta/core/sync/hydration/bodyHydrator";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { nullPowerEvents } from "@corvanta/core/platform/powerEvents";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { openImapAccount, type ImapTestAccount } from "@corvanta/database/testing/imapAccounts";
import { harnessSockets } from "@corvanta/desktop-shared/testing/harnessSockets";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "@corvanta/desktop-shared/testing/loopbackPeers";

import { enqueueWindowFillIfNeeded, setBackfillScheduler } from "../startup/accountBackfill";

const DAY = 86_400_000;

let host: HostHarness;
let pki: TestPki;
let dovecot: DovecotPeer;
let account: ImapTestAccount | null = null;
const stops: (() => void)[] = [];

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  harnessSockets(host);
  dovecot = await startDovecot(pki, { imaps: true });
}, 90_000);

afterEach(async () => {
  for (const stop of stops.splice(0)) stop();
  setBackfillScheduler(null);
  resetDatabase();
  await account?.dispose();
  account = null;
});

afterAll(async () => {
  await dovecot?.stop();
  await host?.close();
  pki?.remove();
});

// Messages with the server's arrival time in the past: APPEND carries it, a delivery cannot.
const APPEND = `
import imaplib, json, ssl, sys
port, user = int(sys.argv[1]), sys.argv[2]
client = imaplib.IMAP4_SSL("127.0.0.1", port, ssl_context=ssl._create_unverified_context())
client.login(user, "pass")
for received_at, text in json.load(sys.stdin):
    client.append("INBOX", None, imaplib.Time2Internaldate(received_at), text.encode())
client.logout()
`;

function appendReceived(user: string, messages: { receivedAt: number; subject: string }[]): void {
  const payload = messages.map(({ receivedAt, subject }) => [
    receivedAt / 1000,
    `From: Sender <sender@example.org>\r\nTo: me@example.org\r\nSubject: ${subject}\r\nMessage-ID: <${subject.replace(/\W/g, "")}@example.org>\r\n\r\nText of ${subject}\r\n`,
  ]);
  execFileSync("python3", ["-c", APPEND, String(dovecot.imapsPort), user], {
    input: JSON.stringify(payload),
  });
}

async function open(): Promise<{ account: ImapTestAccount; engine: SyncEngine; hydrator: BodyHydrator }> {
  account = await openImapAccount(host, dovecot);
  const opened = account;
  registerDatabase(opened.db);
  const hydrator = new BodyHydrator({
    db: opened.db,
    resolve: () => opened.adapter,
    blobs: createInlineBlobStore(opened.db),
  });
  const engine = new SyncEngine({
    db: opened.db,
    resolver: () => opened.adapter,
    bodyHydrator: hydrator,
    powerEvents: nullPowerEvents,
  });
  stops.push(
    () => hydrator.stop(),
    () => engine.stop(),
  );
  return { account: opened, engine, hydrator };
}

function serverFlags(opened: ImapTestAccount): string[] {
  return opened
    .doveadm("fetch", "flags", "mailbox", "INBOX", "ALL")
    .split("\n")
    .filter((line) => line.startsWith("flags:"));
}

describe("bodies from Dovecot", () => {
  it("are stored, whittled, without marking the messages read on the server", async () => {
    const { account: opened, engine, hydrator } = await open();
    for (const subject of ["One", "Two", "Three"])
      opened.deliver(
        `From: Jo <jo@example.org>\nTo: me@example.org\nSubject: ${subject}\nMessage-ID: <${subject}@example.org>\n\nThanks!\n\nOn Monday, Jo wrote:\n> the question\n`,
      );
    await engine.bootstrapFirstPage(opened.accountId);
    await hydrator.drain();
    const rows = await opened.db.emails.listByMailbox(opened.accountId, "INBOX", { limit: 10 });
    const stripped = await opened.db.emails.listStrippedTexts(opened.accountId, {
      ids: rows.map((row) => row.id),
    });
    expect(rows.map((row) => [row.subject, row.bodyHydrated, stripped.get(row.id)])).toEqual([
      ["Three", true, "Thanks!"],
      ["Two", true, "Thanks!"],
      ["One", true, "Thanks!"],
    ]);
    expect((await opened.db.bodies.get(opened.accountId, rows[0]?.id ?? ""))?.bodyText).toContain(
      "the question",
    );
    expect(serverFlags(opened)).toHaveLength(3);
    expect(serverFlags(opened).join("\n")).not.toContain("\\Seen");
  });
});

describe("window fill from Dovecot", () => {
  it("fills a three-month window page by page, stops at the cut-off, records it, and the next launch queues nothing", async () => {
    const { account: opened, engine } = await open();
    const now = Date.now();
    appendReceived(opened.user, [
      ...Array.from({ length: 55 }, (_, i) => ({
        receivedAt: now - (i + 1) * DAY,
        subject: `Recent ${i + 1}`,
      })),
      ...[100, 120, 150].map((days) => ({ receivedAt: now - days * DAY, subject: `Old ${days}` })),
    ]);
    const cutoffAt = now - 90 * DAY;
    const scheduler = new BackfillScheduler({
      bus: null,
      startupLockoutMs: 0,
      runPage: (task) => engine.runBackfillPage(task),
    });
    stops.push(() => scheduler.stop());
    scheduler.start();
    setBackfillScheduler(scheduler);

    await enqueueWindowFillIfNeeded(opened.accountId, "INBOX", cutoffAt);
    const deadline = Date.now() + 30_000;
    while (scheduler.getTaskCount(opened.accountId) > 0 && Date.now() < deadline)
      await new Promise((resolve) => setTimeout(resolve, 50));

    const stored = await opened.db.emails.listByMailbox(opened.accountId, "INBOX", { limit: 100 });
    expect(stored).toHaveLength(55);
    expect(stored.every((row) => row.subject.startsWith("Recent"))).toBe(true);
    expect(await opened.db.mailboxes.getBackfilledThroughAt(opened.accountId, "INBOX")).toBe(cutoffAt);

    const enqueued: unknown[] = [];
    setBackfillScheduler({ enqueue: (task) => void enqueued.push(task) });
    await enqueueWindowFillIfNeeded(opened.accountId, "INBOX", cutoffAt + DAY);
    expect(enqueued).toEqual([]);
  });
});
