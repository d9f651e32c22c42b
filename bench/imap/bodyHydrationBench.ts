// Bodies of a fresh account's INBOX of 20,000 corpus messages on a loopback
// Dovecot, fetched by the body hydrator through IMAPAdapter into the
// encrypted store over the real host (bridge harness), gates open as in the
// background at concurrency 3: bodies per second and MB/s beside Python's
// imaplib fetching the same bodies (BODY.PEEK[]) in the same run; then the
// work of one 50-envelope window-fill page (the 100 ms pause between pages
// not counted) and the host's longest event-loop stall, as one JSON line,
// with the page's CPU and garbage-collection time per 1,000 bodies to count
// its work by (whole runs vary more than the changes being weighed).
import { execFileSync } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { PerformanceObserver } from "node:perf_hooks";
import { join, resolve } from "node:path";

import { afterAll, beforeAll, it } from "vitest";

import { setLogLevels } from "../../packages/core/src/observability/logger";
import { nullPowerEvents } from "../../packages/core/src/platform/powerEvents";
import type { BackfillTask } from "../../packages/core/src/sync/backfill/backfillTask";
import { createInlineBlobStore } from "../../packages/core/src/sync/blobs/blobStore";
import { BodyHydrator } from "../../packages/core/src/sync/hydration/bodyHydrator";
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

const MESSAGES = 20_000;
const WINDOW_PAGES = 20;

let pki: TestPki;
let dovecot: DovecotPeer;
let host: HostHarness;
let account: ImapTestAccount;
let hostClosed = false;
const scratch = mkdtempSync(join(tmpdir(), "corvanta-body-hydration-bench-"));

beforeAll(async () => {
  pki = makeTestPki();
  dovecot = await startDovecot(pki, { plaintext: true });
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem }, ["--report-stalls"]);
  installHostTransport(host);
  account = await openImapAccount(host, dovecot);
  chmodSync(scratch, 0o777);
  const mbox = join(scratch, "corpus.mbox");
  writeFileSync(mbox, toMbox(generateCorpus({ count: MESSAGES })), { mode: 0o644 });
  account.doveadm("import", `mbox:${scratch}:INBOX=${mbox}`, "", "all");
}, 300_000);

afterAll(async () => {
  if (!hostClosed) {
    await account?.dispose();
    await host?.close();
  }
  await dovecot?.stop();
  pki?.remove();
  rmSync(scratch, { recursive: true, force: true });
});

function imaplibBodies(): { messages: number; bytes: number; seconds: number } {
  const script = resolve(import.meta.dirname, "imaplib_bodies.py");
  const output = execFileSync("python3", [script, "127.0.0.1", String(dovecot.port), account.user, "pass"], {
    maxBuffer: 1 << 30,
  });
  return JSON.parse(output.toString()) as { messages: number; bytes: number; seconds: number };
}

it("background body hydration of the corpus through the adapter and the host", async () => {
  setLogLevels({ "corvanta.sync": "error", "corvanta.db": "error", "corvanta.imap": "error" });
  // The first fetch makes Dovecot build its cache; it counts for no one.
  imaplibBodies();
  const { db, adapter, accountId } = account;
  const queued: { id: string; priority: number; size?: number }[] = [];
  const engine = new SyncEngine({
    db,
    resolver: (id) => (id === accountId ? adapter : null),
    bodyHydrator: {
      enqueue: (_account, id, priority, size) => void queued.push({ id, priority, size }),
      prioritize: () => undefined,
    },
    onNewEmails: () => undefined,
    powerEvents: nullPowerEvents,
  });
  await engine.bootstrapFirstPage(accountId);
  await engine.pullChanges(accountId);
  const rows = await db.emails.listByMailbox(accountId, "INBOX", { limit: MESSAGES });
  if (rows.length !== MESSAGES) throw new Error(`stored ${rows.length} of ${MESSAGES} envelopes`);

  // Where the time goes: the store's body commits, and the page's own CPU.
  let commitMs = 0;
  let commits = 0;
  const timedStore = Object.assign(Object.create(db) as typeof db, {
    hydrateBodiesAtomic: async (...args: Parameters<typeof db.hydrateBodiesAtomic>) => {
      const start = performance.now();
      commits += 1;
      try {
        return await db.hydrateBodiesAtomic(...args);
      } finally {
        commitMs += performance.now() - start;
      }
    },
  });
  const hydrator = new BodyHydrator({
    db: timedStore,
    resolve: () => adapter,
    blobs: createInlineBlobStore(db),
    concurrency: 3,
  });
  // Garbage collection during the run: the page's allocations, counted as the time spent collecting them.
  let gcMs = 0;
  const gcObserver = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) gcMs += entry.duration;
  });
  gcObserver.observe({ entryTypes: ["gc"] });
  const started = performance.now();
  const cpuBefore = process.cpuUsage();
  for (const row of rows) hydrator.enqueue(accountId, row.id, -row.receivedAt, row.size);
  await hydrator.drain();
  const hydrationSeconds = (performance.now() - started) / 1000;
  const cpu = process.cpuUsage(cpuBefore);
  gcObserver.disconnect();
  hydrator.stop();
  const bytes = rows.reduce((sum, row) => sum + row.size, 0);
  const [hydrated] = await db.driver.query<{ n: number }>(
    "SELECT COUNT(*) AS n FROM emails WHERE account_id = ? AND body_hydrated = 1",
    [accountId],
  );
  if (Number(hydrated?.n) !== MESSAGES) throw new Error(`hydrated ${String(hydrated?.n)} of ${MESSAGES}`);

  // Window-fill pages over the stored mailbox: the page's own work, the pause between pages aside.
  const pageMs: number[] = [];
  let task: BackfillTask = {
    kind: "window_fill",
    accountId,
    mailboxId: "INBOX",
    pageToken: null,
    cutoffAt: 0,
  };
  for (let page = 0; page < WINDOW_PAGES; page++) {
    const start = performance.now();
    const result = await engine.runBackfillPage(task);
    pageMs.push(performance.now() - start);
    if (result.done) break;
    task = { ...task, pageToken: result.nextPageToken };
  }
  engine.stop();

  const imaplib = imaplibBodies();
  await account.dispose();
  await host.close();
  hostClosed = true;
  const stall = /longest event-loop stall: (\d+) ms/.exec(host.errorOutput());
  const sorted = [...pageMs].sort((a, b) => a - b);
  const ours = MESSAGES / hydrationSeconds;
  const theirs = imaplib.messages / imaplib.seconds;
  console.log(
    JSON.stringify({
      name: `background body hydration of ${MESSAGES} messages at concurrency 3`,
      bodiesPerSecond: Math.round(ours),
      megabytesPerSecond: Number((bytes / 1e6 / hydrationSeconds).toFixed(2)),
      imaplibBodiesPerSecond: Math.round(theirs),
      imaplibMegabytesPerSecond: Number((imaplib.bytes / 1e6 / imaplib.seconds).toFixed(2)),
      toImaplibRatio: Number((ours / theirs).toFixed(2)),
      hydrationSeconds: Number(hydrationSeconds.toFixed(2)),
      pageCpuSeconds: Number(((cpu.user + cpu.system) / 1e6).toFixed(2)),
      pageCpuMsPer1000Bodies: Math.round((cpu.user + cpu.system) / MESSAGES),
      gcMsPer1000Bodies: Math.round((gcMs * 1000) / MESSAGES),
      bodyCommits: commits,
      bodyCommitSeconds: Number((commitMs / 1000).toFixed(2)),
      windowFillPageMedianMs: Math.round(sorted[Math.floor(sorted.length / 2)] ?? 0),
      windowFillPageMaxMs: Math.round(sorted.at(-1) ?? 0),
      longestEventLoopStallMs: stall ? Number(stall[1]) : null,
    }),
  );
});
