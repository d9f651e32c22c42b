// The janitor's sweep of one account holding 100,000 messages, down to its
// 50,000-message ceiling, through the real host with the search and thread
// indexes listening as in the application; meanwhile a no-op round trip and
// an inbox page read are sent every few milliseconds, and the longest each
// waited is what a person would feel. Aim: no call waits over 33 ms (two
// frames) while the sweep runs.
import { join } from "node:path";

import { it } from "vitest";

import { createInlineBlobStore } from "../../packages/core/src/sync/blobs/blobStore";
import { Janitor } from "../../packages/core/src/sync/blobs/janitor";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { Database } from "../../packages/database/src/database";
import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import { readCommitted } from "../../packages/database/src/drivers/readCommitted";
import { openDesktopSearchDatabase } from "../../packages/database/src/openSearchIndex";
import { IndexPageReads } from "../../packages/database/src/search/indexPageReads";
import { runSearchIndexPage, type SearchIndexPass } from "../../packages/database/src/search/searchBackfill";
import { SearchIndexer } from "../../packages/database/src/search/searchIndexer";
import { SearchRepo } from "../../packages/database/src/search/searchRepo";
import { ThreadSearchIndexer } from "../../packages/database/src/search/threadSearchIndexer";
import { ThreadSearchRepo } from "../../packages/database/src/search/threadSearchRepo";
import { addAccount, emailRow, mailboxRow } from "../../packages/database/src/testing/mailStoreFixtures";
import { percentile } from "../support/seededInbox";

/** A smaller count (CORVANTA_JANITOR_BENCH_MESSAGES) serves a quick trial run. */
const MESSAGES = Number(process.env.CORVANTA_JANITOR_BENCH_MESSAGES ?? 100_000);
const CEILING = MESSAGES / 2;
/** CORVANTA_JANITOR_BENCH_BATCH sets the messages per delete transaction, to compare sizes (the janitor's own unless set). */
const BATCH = process.env.CORVANTA_JANITOR_BENCH_BATCH
  ? Number(process.env.CORVANTA_JANITOR_BENCH_BATCH)
  : undefined;
const CHUNK = 1_000;
const PROBE_EVERY_MS = 5;
const KEY = `x'${"d4".repeat(32)}'`;
const ACCOUNT = "a1";
const WORDS = ["invoice", "meeting", "budget", "review", "thanks", "travel", "contract", "release", "zürich"];

const rows = (n: number, width: number) =>
  Array.from({ length: n }, () => `(${Array.from({ length: width }, () => "?").join(", ")})`).join(", ");

/** Envelopes in the inbox, one thread per five, each with a short body. */
async function fill(db: Database): Promise<void> {
  await addAccount(db, ACCOUNT);
  await db.driver.exec(`UPDATE accounts SET settings_json = '{"windowSize":${MESSAGES * 2}}'`);
  await db.mailboxes.upsert(mailboxRow("INBOX", { accountId: ACCOUNT, role: "inbox" }));
  for (let start = 0; start < MESSAGES; start += CHUNK) {
    const chunk = Array.from({ length: Math.min(CHUNK, MESSAGES - start) }, (_, k) => {
      const n = start + k;
      return emailRow(`m${n}`, {
        accountId: ACCOUNT,
        threadId: `t${Math.floor(n / 5)}`,
        subject: `${WORDS[n % WORDS.length]} ${n}`,
        receivedAt: 1_700_000_000_000 + n * 1_000,
        bodyHydrated: true,
      });
    });
    await db.emails.insertMany(chunk);
    await db.emailMailboxes.setMembershipsBatch(
      ACCOUNT,
      chunk.map((row) => ({ emailId: row.id, mailboxIds: ["INBOX"] })),
    );
    await db.driver.transaction(async (tx) => {
      for (let part = 0; part < chunk.length; part += 200) {
        const slice = chunk.slice(part, part + 200);
        await tx.exec(
          `INSERT INTO email_bodies (account_id, email_id, body_text, body_html) VALUES ${rows(slice.length, 4)}`,
          slice.flatMap((row, i) => [
            ACCOUNT,
            row.id,
            `Hello, about the ${WORDS[(start + part + i) % WORDS.length]} of this week: ${"lorem ipsum ".repeat(20)}`,
            "",
          ]),
        );
      }
    });
  }
  await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
}

/** Sends `probe` every few ms until stopped; answers the longest time one waited, and the p95. */
function probing(
  probe: () => Promise<unknown>,
): () => Promise<{ longestMs: number; p95Ms: number; calls: number }> {
  const waits: number[] = [];
  let stopped = false;
  const loop = (async () => {
    while (!stopped) {
      const start = performance.now();
      await probe();
      waits.push(performance.now() - start);
      await new Promise((resume) => setTimeout(resume, PROBE_EVERY_MS));
    }
  })();
  return async () => {
    stopped = true;
    await loop;
    const sorted = [...waits].sort((a, b) => a - b);
    const round = (ms: number) => Math.round(ms * 10) / 10;
    return {
      longestMs: round(sorted.at(-1) ?? 0),
      p95Ms: round(percentile(sorted, 0.95)),
      calls: waits.length,
    };
  };
}

it("a sweep down to the message ceiling while other calls run", async () => {
  const host = new HostHarness();
  const page = new DesktopSqlPage(async (command, args) =>
    JSON.parse(await host.invoke(command, JSON.stringify(args))),
  );
  const dataDir = await page.call<string>("corvanta_data_path", { filename: "" });
  const db = await Database.openWithDriver(
    await page.open(join(dataDir, "corvanta.db"), { encryptionKey: KEY }),
  );
  await fill(db);

  const searchDriver = await openDesktopSearchDatabase(join(dataDir, "corvanta-search.db"), {
    encryptionKey: KEY,
    page,
  });
  const searchRepo = new SearchRepo(searchDriver);
  const pageReads = new IndexPageReads(db.driver);
  for (const pass of ["envelopes", "bodies"] as SearchIndexPass[]) {
    for (;;) {
      const done = await runSearchIndexPage(
        { kind: "search_index", accountId: ACCOUNT, pass },
        { pageReads, searchRepo, config: { retentionDays: null } },
      );
      if (done.done) break;
    }
  }
  const sources = {
    bus: db.events,
    emailRepo: db.emails,
    bodyRepo: db.bodies,
    attachmentRepo: db.attachments,
    emailMailboxRepo: db.emailMailboxes,
    mailboxRepo: db.mailboxes,
  };
  const indexer = new SearchIndexer({ ...sources, searchRepo });
  const threadIndexer = new ThreadSearchIndexer({ ...sources, searchRepo: new ThreadSearchRepo(db.driver) });
  indexer.start();
  threadIndexer.start();

  const janitor = new Janitor({
    db,
    blobStore: createInlineBlobStore(db),
    sizeCapBytes: Number.MAX_SAFE_INTEGER,
    perAccountMessageCap: CEILING,
    deleteBatchSize: BATCH,
  });
  const noOp = probing(() => db.driver.query("SELECT 1"));
  const folderPage = probing(() => db.emails.listFolderRowsPage(ACCOUNT, "INBOX", { limit: 50 }));
  // A small read of the search file, sent the way the search screen's reads go.
  const search = probing(() =>
    readCommitted(searchDriver, "SELECT count(*) FROM message_meta WHERE account_id = ?", [ACCOUNT]),
  );
  const started = performance.now();
  const { emailsDeleted } = await janitor.sweep();
  const sweepMs = performance.now() - started;
  // The indexes' share: debounced after the events, then flushed; a read of
  // the search file waits for its deletes.
  await new Promise((resume) => setTimeout(resume, 500));
  await Promise.all([indexer.flushNow(), threadIndexer.flushNow()]);
  await searchDriver.query("SELECT 1");
  const settledMs = performance.now() - started;
  const [noOpWaits, folderWaits, searchWaits] = [await noOp(), await folderPage(), await search()];
  threadIndexer.stop();
  indexer.stop();
  const [left] = await db.driver.query<{ n: number }>("SELECT count(*) AS n FROM emails");
  await host.close();
  console.log(
    JSON.stringify({
      name: "janitor sweep to the message ceiling",
      messages: MESSAGES,
      ceiling: CEILING,
      batch: BATCH ?? "default",
      deleted: emailsDeleted,
      left: left?.n,
      sweepMs: Math.round(sweepMs),
      settledMs: Math.round(settledMs),
      noOpRoundTrip: noOpWaits,
      inboxPageRead: folderWaits,
      searchIndexRead: searchWaits,
    }),
  );
}, 900_000);
