// Seeded inboxes and repeated timings for the benches that read a folder
// through the real host.
import type { Database } from "../../packages/database/src/database";
import { addAccount, emailRow, mailboxRow } from "../../packages/database/src/testing/mailStoreFixtures";

const BATCH = 2_000;
const RUNS = 60;

export function percentile(sorted: readonly number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))] ?? 0;
}

const round = (ms: number) => Math.round(ms * 100) / 100;

/** Median and p95 of `times`, rounded to hundredths of a millisecond. */
export function spread(times: readonly number[]): { medianMs: number; p95Ms: number } {
  const sorted = [...times].sort((a, b) => a - b);
  return { medianMs: round(percentile(sorted, 0.5)), p95Ms: round(percentile(sorted, 0.95)) };
}

/** Runs `run` a few times to warm up, then RUNS times, and prints the spread with `figures`. */
export async function timed(
  name: string,
  size: number,
  run: () => Promise<unknown> | unknown,
  figures: Record<string, unknown> = { aimMs: 16 },
): Promise<void> {
  for (let i = 0; i < 5; i++) await run();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  console.log(JSON.stringify({ name, indexedRows: size, ...spread(times), ...figures }));
}

/**
 * `count` envelopes over the accounts' inboxes in turn (m0 the oldest), one
 * thread per ten messages, with the folder index as a walk leaves it.
 */
export async function seedInboxes(db: Database, count: number, accountIds = ["a1", "a2"]): Promise<void> {
  for (const accountId of accountIds) {
    await addAccount(db, accountId);
    await db.mailboxes.upsert(mailboxRow("INBOX", { accountId, role: "inbox" }));
  }
  for (let start = 0; start < count; start += BATCH) {
    const rows = Array.from({ length: Math.min(BATCH, count - start) }, (_, k) => {
      const n = start + k;
      return emailRow(`m${n}`, {
        accountId: accountIds[n % accountIds.length] ?? "a1",
        threadId: `t${Math.floor(n / 10)}`,
        receivedAt: 1_700_000_000_000 + n * 1_000,
      });
    });
    await db.emails.insertMany(rows);
    for (const accountId of accountIds) {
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
