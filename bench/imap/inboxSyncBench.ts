// A fresh account's INBOX of 20,000 corpus messages on a loopback Dovecot,
// synchronised by IMAPAdapter and the sync engine into an encrypted store
// through the real host (bridge harness): time to the first inbox page
// stored, then messages per second until the last envelope is committed.
// In the same run, mbsync pulls the same mailbox into a Maildir with and
// without fsync, and Python's imaplib fetches every header; the ratios and
// the host's longest event-loop stall are printed as one JSON line.
import { execFileSync } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { afterAll, beforeAll, it } from "vitest";

import { setLogLevels } from "../../packages/core/src/observability/logger";
import { nullPowerEvents } from "../../packages/core/src/platform/powerEvents";
import { SyncEngine } from "../../packages/core/src/sync/syncEngine";
import { installHostTransport } from "../../desktop-shared/src/platform/shell";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../../desktop-shared/src/testing/loopbackPeers";
import { openImapAccount, type ImapTestAccount } from "../../packages/database/src/testing/imapAccounts";
import { generateCorpus, toMbox } from "../corpus/corpus";
import { mbsyncPullSeconds } from "../support/mbsync";

const MESSAGES = 20_000;

let pki: TestPki;
let dovecot: DovecotPeer;
let host: HostHarness;
let account: ImapTestAccount;
let hostClosed = false;
const scratch = mkdtempSync(join(tmpdir(), "corvanta-inbox-sync-bench-"));

beforeAll(async () => {
  pki = makeTestPki();
  dovecot = await startDovecot(pki, { plaintext: true });
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem }, ["--report-stalls"]);
  installHostTransport(host);
  account = await openImapAccount(host, dovecot);
  // Dovecot's mail processes may run as another account: the mbox must be theirs to read.
  chmodSync(scratch, 0o777);
  const mbox = join(scratch, "corpus.mbox");
  writeFileSync(mbox, toMbox(generateCorpus({ count: MESSAGES })), { mode: 0o644 });
  account.doveadm("import", `mbox:${scratch}:INBOX=${mbox}`, "", "all");
}, 300_000);

afterAll(async () => {
  // The run closes the host itself to read its stall report; a store call after that would wait forever.
  if (!hostClosed) {
    await account?.dispose();
    await host?.close();
  }
  await dovecot?.stop();
  pki?.remove();
  rmSync(scratch, { recursive: true, force: true });
});

async function timed(run: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

function imaplibFetch(): { messages: number; seconds: number } {
  const script = resolve(import.meta.dirname, "imaplib_fetch.py");
  const output = execFileSync("python3", [script, "127.0.0.1", String(dovecot.port), account.user, "pass"]);
  return JSON.parse(output.toString()) as { messages: number; seconds: number };
}

it("INBOX sync of the corpus through the adapter, the engine and the host", async () => {
  setLogLevels({ "corvanta.sync": "error", "corvanta.db": "error", "corvanta.imap": "error" });
  // The first fetch makes Dovecot build its cache; it counts for no one.
  imaplibFetch();
  const { db, adapter, accountId } = account;
  // The engine's commits, timed where they run: the rest is the adapter's fetch and the engine.
  let commitMs = 0;
  const timedStore = Object.assign(Object.create(db) as typeof db, {
    commitEnvelopes: async (...args: Parameters<typeof db.commitEnvelopes>) => {
      const start = performance.now();
      try {
        return await db.commitEnvelopes(...args);
      } finally {
        commitMs += performance.now() - start;
      }
    },
  });
  const engine = new SyncEngine({
    db: timedStore,
    resolver: (id) => (id === accountId ? adapter : null),
    bodyHydrator: { enqueue: () => undefined, prioritize: () => undefined },
    onNewEmails: () => undefined,
    powerEvents: nullPowerEvents,
  });
  const firstPageMs = await timed(() => engine.bootstrapFirstPage(accountId));
  const firstPageStored = await db.emails.countForAccount(accountId);
  const pullMs = await timed(() => engine.pullChanges(accountId));
  const stored = await db.emails.countForAccount(accountId);
  const status = engine.getStatus(accountId);
  engine.stop();
  if (stored !== MESSAGES) {
    throw new Error(`stored ${stored} of ${MESSAGES} envelopes (${JSON.stringify(status?.lastError)})`);
  }

  const source = { port: dovecot.port, user: account.user, password: "pass" };
  const fsyncSeconds = mbsyncPullSeconds(source, scratch, true);
  const noFsyncSeconds = mbsyncPullSeconds(source, scratch, false);
  const imaplib = imaplibFetch();
  if (imaplib.messages !== MESSAGES) throw new Error(`imaplib fetched ${imaplib.messages}`);

  await account.dispose();
  await host.close();
  hostClosed = true;
  const stall = /longest event-loop stall: (\d+) ms/.exec(host.errorOutput());
  const ours = (MESSAGES * 1000) / (firstPageMs + pullMs);
  const rate = (seconds: number) => MESSAGES / seconds;
  const ratio = (value: number) => Number(value.toFixed(2));
  console.log(
    JSON.stringify({
      name: `IMAP INBOX sync of ${MESSAGES} messages into the encrypted store`,
      firstPageMs: Math.round(firstPageMs),
      firstPageEnvelopes: firstPageStored,
      messagesPerSecond: Math.round(ours),
      pullMs: Math.round(pullMs),
      commitEnvelopesMs: Math.round(commitMs),
      mbsyncFsyncMessagesPerSecond: Math.round(rate(fsyncSeconds)),
      mbsyncNoFsyncMessagesPerSecond: Math.round(rate(noFsyncSeconds)),
      imaplibHeaderMessagesPerSecond: Math.round(rate(imaplib.seconds)),
      toMbsyncFsyncRatio: ratio(ours / rate(fsyncSeconds)),
      toMbsyncNoFsyncRatio: ratio(ours / rate(noFsyncSeconds)),
      toImaplibRatio: ratio(ours / rate(imaplib.seconds)),
      longestEventLoopStallMs: stall ? Number(stall[1]) : null,
    }),
  );
});
