// The reads behind a message list's first paint, through the real host into
// an encrypted store: one folder's first page of 200 indexed rows, the
// unified inbox's merge of two accounts' first pages, and grouping 200 rows
// into threads. Each at 10,000 and 100,000 indexed rows; median and p95 of
// repeated runs. Aim: each under 16 ms.
import { it } from "vitest";

import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { compareFolderRows, toFolderRow } from "../../packages/app-shell/src/hooks/folderRows";
import { emailRowToEmail } from "../../packages/app-shell/src/hooks/mailRows";
import { groupEmailsByThread } from "../../packages/app-shell/src/lib/threadGrouping";
import type { Database } from "../../packages/database/src/database";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openTestMailStore,
} from "../../packages/database/src/testing/mailStoreFixtures";

const PAGE = 200;
const RUNS = 60;
const SIZES = [10_000, 100_000];
const BATCH = 2_000;

function percentile(sorted: readonly number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))] ?? 0;
}

async function timed(name: string, size: number, run: () => Promise<unknown> | unknown): Promise<void> {
  for (let i = 0; i < 5; i++) await run();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const round = (ms: number) => Math.round(ms * 100) / 100;
  console.log(
    JSON.stringify({
      name,
      indexedRows: size,
      medianMs: round(percentile(times, 0.5)),
      p95Ms: round(percentile(times, 0.95)),
      aimMs: 16,
    }),
  );
}

/** `count` envelopes split over two accounts' inboxes, one thread per five messages, with the folder index. */
async function seed(db: Database, count: number): Promise<void> {
  for (const accountId of ["a1", "a2"]) {
    await addAccount(db, accountId);
    await db.mailboxes.upsert(mailboxRow("INBOX", { accountId, role: "inbox" }));
  }
  for (let start = 0; start < count; start += BATCH) {
    const rows = Array.from({ length: Math.min(BATCH, count - start) }, (_, k) => {
      const n = start + k;
      const accountId = n % 2 === 0 ? "a1" : "a2";
      return emailRow(`m${n}`, {
        accountId,
        threadId: `t${Math.floor(n / 10)}`,
        receivedAt: 1_700_000_000_000 + n * 1_000,
      });
    });
    await db.emails.insertMany(rows);
    for (const accountId of ["a1", "a2"]) {
      await db.emailMailboxes.setMembershipsBatch(
        accountId,
        rows
          .filter((row) => row.accountId === accountId)
          .map((row) => ({ emailId: row.id, mailboxIds: ["INBOX"] })),
      );
    }
  }
  await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
}

it("first-paint reads", async () => {
  for (const size of SIZES) {
    const host = new HostHarness();
    try {
      const { db } = await openTestMailStore(host);
      await seed(db, size);
      await timed("listFolderRowsPage of 200", size, () =>
        db.emails.listFolderRowsPage("a1", "INBOX", { limit: PAGE }),
      );
      await timed("unified merge of two inboxes, first 200", size, async () => {
        const parts = await Promise.all(
          ["a1", "a2"].map(async (accountId) =>
            (await db.emails.listFolderRowsPage(accountId, "INBOX", { limit: PAGE })).map((entry) =>
              toFolderRow(entry, accountId),
            ),
          ),
        );
        return parts.flat().sort(compareFolderRows).slice(0, PAGE);
      });
      const emails = (await db.emails.listByMailbox("a1", "INBOX", { limit: PAGE })).map(emailRowToEmail);
      await timed("grouping 200 rows into threads", size, () => groupEmailsByThread(emails, new Set()));
    } finally {
      await host.close();
    }
  }
});
