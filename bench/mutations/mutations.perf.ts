// Optimistic mail changes on a 20,000-message encrypted store through the
// real host: runMarkRead and runMoveEmail from the call to the commit, a
// 1,000-message bulk mark, a janitor sweep of an account over the 50,000
// ceiling, and blob puts of 1, 10 and 25 MB beside the same insert replayed
// in-process; the bulk mark's statements replayed in-process too; with the
// longest stall of the host's event loop.
import { join } from "node:path";

import { it } from "vitest";

import { setLogLevels } from "../../packages/core/src/observability/logger";
import { createInlineBlobStore } from "../../packages/core/src/sync/blobs/blobStore";
import { Janitor } from "../../packages/core/src/sync/blobs/janitor";
import {
  runMarkRead,
  runMarkReadBulk,
  runMoveEmail,
} from "../../packages/core/src/sync/mutations/entryPoints";
import { MutationRunner } from "../../packages/core/src/sync/mutations/mutationRunner";
import { registerMutationRunner } from "../../packages/core/src/sync/mutations/runnerRegistry";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { Database } from "../../packages/database/src/database";
import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import { createDatabaseQueryClient } from "../../packages/database/src/readCache/queryClient";
import type { EmailRow } from "../../packages/database/src/repositories/emailRow";
import { StatementLog, replayInProcess } from "../support/statementReplay";

const MESSAGES = 20_000;
const CEILING = 50_000;
const RUNS = 50;
const BULK_RUNS = 9;
const KEY = `x'${"c".repeat(64)}'`;
const MB = 1_048_576;

function envelope(accountId: string, n: number): EmailRow {
  return {
    accountId,
    id: `m-${n}`,
    threadId: `t-${n % 5000}`,
    references: [],
    from: { address: `sender${n % 300}@example.org`, displayName: null },
    to: [{ address: "me@example.net", displayName: null }],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: `Message ${n}`,
    preview: "p".repeat(160),
    receivedAt: 1_700_000_000_000 + n * 60_000,
    sentAt: 1_700_000_000_000 + n * 60_000,
    size: 4_000,
    isRead: n % 3 === 0,
    isStarred: false,
    isDraft: false,
    headers: {},
    bodyHydrated: false,
    lastSyncedAt: 1,
    replyLater: false,
    pinned: false,
  };
}

async function fill(db: Database, accountId: string, count: number): Promise<void> {
  await db.driver.exec(
    "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES (?, 'imap', 'me@example.net', 'Me', 1, 1)",
    [accountId],
  );
  await db.mailboxes.upsertMany(
    ["inbox", "archive"].map((id) => ({
      accountId,
      id,
      name: id,
      role: id as "inbox" | "archive",
      parentId: null,
      unreadCount: 0,
      totalCount: 0,
      sortOrder: null,
      providerData: null,
    })),
  );
  for (let start = 0; start < count; start += 2_000) {
    const rows = Array.from({ length: Math.min(2_000, count - start) }, (_, i) =>
      envelope(accountId, start + i),
    );
    await db.commitEnvelopes(
      accountId,
      "inbox",
      rows,
      rows.map(() => ["inbox"]),
    );
  }
  await db.mailboxes.recomputeAllCountsForAccount(accountId);
}

/**
 * Counts the page's calls to the host and the waits among them: a wait
 * begins when a call goes out while none is answered yet, so calls sent
 * together count once.
 */
class CallCounter {
  calls = 0;
  waits = 0;
  private inFlight = 0;

  async count<T>(call: () => Promise<T>): Promise<T> {
    this.calls += 1;
    if (this.inFlight === 0) this.waits += 1;
    this.inFlight += 1;
    try {
      return await call();
    } finally {
      this.inFlight -= 1;
    }
  }
}

async function timings(counter: CallCounter, runs: number, run: (n: number) => Promise<unknown>) {
  const ms: number[] = [];
  const [calls, waits] = [counter.calls, counter.waits];
  for (let n = 0; n < runs; n++) {
    const start = performance.now();
    await run(n);
    ms.push(performance.now() - start);
  }
  ms.sort((a, b) => a - b);
  const round2 = (value: number) => Number(value.toFixed(2));
  return {
    medianMs: round2(ms[Math.floor(ms.length / 2)] ?? 0),
    maxMs: round2(ms[ms.length - 1] ?? 0),
    hostCallsPerRun: round2((counter.calls - calls) / runs),
    hostWaitsPerRun: round2((counter.waits - waits) / runs),
  };
}

/** The same blob insert on the same SQLCipher build in-process, for comparison. */
function inProcessInsertSeconds(bytes: Uint8Array): number | null {
  return replayInProcess([
    {
      kind: "batch",
      sql: "CREATE TABLE blobs (id TEXT PRIMARY KEY, content_type TEXT, size INTEGER, bytes BLOB)",
      params: [],
      timed: false,
    },
    {
      kind: "exec",
      sql: "INSERT INTO blobs VALUES (?, ?, ?, ?)",
      params: ["sha", "application/octet-stream", bytes.length, Array.from(bytes)],
      timed: true,
    },
  ]);
}

it("mail changes through the host", async () => {
  setLogLevels({ "corvanta.sync": "error", "corvanta.db": "error" });
  const host = new HostHarness({}, ["--report-stalls"]);
  const counter = new CallCounter();
  // Every statement up to the bulk marks, which alone are timed: the replay builds the same store first.
  const log = new StatementLog();
  const page = new DesktopSqlPage((command, args) => {
    log.record(command, args);
    return counter.count(async () => JSON.parse(await host.invoke(command, JSON.stringify(args))));
  });
  await host.invoke("corvanta_data_path", JSON.stringify({ filename: "" }));
  const db = await Database.openWithDriver(
    await page.open(join(host.dataRoot, "Corvanta", "mutation-bench.db"), { encryptionKey: KEY }),
  );
  await fill(db, "acct-1", MESSAGES);
  registerMutationRunner(new MutationRunner({ db, qc: createDatabaseQueryClient() }));

  const markRead = await timings(counter, RUNS, (n) =>
    runMarkRead({ accountId: "acct-1", emailId: `m-${n * 7}`, isRead: n % 2 === 0 }),
  );
  const move = await timings(counter, RUNS, (n) =>
    runMoveEmail({
      accountId: "acct-1",
      emailId: `m-${1_000 + n}`,
      fromMailboxIds: ["inbox"],
      toMailboxId: "archive",
    }),
  );
  // Nine runs of 1,000 distinct messages each, for a median that holds from one run of the bench to the next.
  log.timing = true;
  const bulk = await timings(counter, BULK_RUNS, (n) =>
    runMarkReadBulk({
      accountId: "acct-1",
      emailIds: Array.from({ length: 1_000 }, (_, i) => `m-${5_000 + n * 1_000 + i}`),
      isRead: false,
    }),
  );
  log.recording = false;
  const bulkInProcessSeconds = replayInProcess(log.entries);

  await fill(db, "acct-2", CEILING + 500);
  const janitor = new Janitor({
    db,
    blobStore: createInlineBlobStore(db),
    sizeCapBytes: Number.MAX_SAFE_INTEGER,
    perAccountMessageCap: CEILING,
  });
  await db.driver.exec(`UPDATE accounts SET settings_json = '{"windowSize":${CEILING * 2}}'`);
  let swept = 0;
  const sweep = await timings(counter, 1, async () => {
    swept = (await janitor.sweep()).emailsDeleted;
  });

  const blobs = createInlineBlobStore(db);
  const puts: Record<string, { hostMs: number; inProcessMs: number | null }> = {};
  for (const size of [1, 10, 25]) {
    const bytes = new Uint8Array(size * MB).map((_, i) => (i * 31 + size) & 0xff);
    const start = performance.now();
    await blobs.put(bytes, "application/octet-stream");
    const hostMs = performance.now() - start;
    // Measured apart: its own run (writing the statement log, starting the replay) is not the put's.
    const inProcess = inProcessInsertSeconds(bytes);
    puts[`${size}MB`] = {
      hostMs: Number(hostMs.toFixed(1)),
      inProcessMs: inProcess === null ? null : Number((inProcess * 1000).toFixed(1)),
    };
  }

  await db.close();
  await host.close();
  const stall = /longest event-loop stall: (\d+) ms/.exec(host.errorOutput());
  // The harness's own handling of one request on its event loop, beside the
  // stall, which also counts the time the process was not scheduled.
  const task = /longest event-loop task: (\d+) ms (.*)/.exec(host.errorOutput());
  console.log(
    JSON.stringify({
      name: "mail changes through the host",
      messages: MESSAGES,
      runMarkRead: markRead,
      runMoveEmail: move,
      bulkMarkOf1000: {
        ...bulk,
        // The same statements on the same SQLCipher build in-process, a mean over the runs.
        inProcessMeanMs:
          bulkInProcessSeconds === null
            ? null
            : Number(((bulkInProcessSeconds * 1000) / BULK_RUNS).toFixed(2)),
      },
      sweepAtCeiling: { ...sweep, messages: CEILING + 500, deleted: swept },
      blobPut: puts,
      longestEventLoopStallMs: stall ? Number(stall[1]) : null,
      longestEventLoopTask: task ? { ms: Number(task[1]), request: task[2] } : null,
    }),
  );
}, 900_000);
