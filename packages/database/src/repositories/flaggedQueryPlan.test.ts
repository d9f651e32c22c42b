import { describe, expect, it } from "vitest";

import type { Database } from "../database";
import type { ThreadFlagColumn } from "./crossAccountEmailReads";
import { emailRow, openMailStoreBeforeEach, type TestMailStore } from "../testing/mailStoreFixtures";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach(async (opened) => {
  store = opened;
  db = opened.db;
  // Enough unflagged mail that a plan over the whole table would be the planner's real choice.
  await db.emails.insertMany(
    Array.from({ length: 400 }, (_, n) =>
      emailRow(`m${n}`, { receivedAt: n, replyLater: n % 100 === 0, pinned: n % 100 === 1 }),
    ),
  );
});

const list = (flag: ThreadFlagColumn) => () => db.emails.listFlaggedAcrossAccounts({ flag, nowMs: 1_000 });
const count = (flag: ThreadFlagColumn) => () =>
  db.emails.countFlaggedThreadsAcrossAccounts({ flag, nowMs: 1_000 });
// A flag press reads the thread's members before writing them.
const members = () => db.emails.listByThreadIds({ accountId: "a1", threadIds: ["t-m1"] });

// The application never gathers statistics, so the planner's choice without them is the one users get.
describe.each([
  ["without statistics", false],
  ["with statistics", true],
] as const)("the flagged-thread reads %s", (_, analyzed) => {
  it.each([
    ["the Reply Later list", "idx_emails_reply_later", list("replyLater"), "ROW_NUMBER()", [1_000, 50]],
    ["the Pinned list", "idx_emails_pinned", list("pinned"), "ROW_NUMBER()", [1_000, 50]],
    ["the Reply Later count", "idx_emails_reply_later", count("replyLater"), "COUNT(*)", [1_000]],
    ["the Pinned count", "idx_emails_pinned", count("pinned"), "COUNT(*)", [1_000]],
    ["a thread's members", "idx_emails_thread", members, "e.thread_id IN", ["a1", "t-m1", 500]],
  ] as const)(
    "%s goes through %s, never a walk of every message",
    async (read, index, run, marker, params) => {
      if (analyzed) await db.driver.exec("ANALYZE");
      const statements = store.statementsFrom("SELECT");
      await run();
      const [sql] = statements().filter((text) => text.includes(marker));
      if (!sql) throw new Error(`${read} ran no statement`);
      const plan = await db.driver.query<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, [...params]);
      const details = plan.map((step) => step.detail);
      expect(details.some((detail) => detail.includes(`USING INDEX ${index}`))).toBe(true);
      // A scan of another index (the thread index) still reads every message.
      expect(
        details.filter((detail) => /^SCAN emails\b/.test(detail) && !detail.includes(`USING INDEX ${index}`)),
      ).toEqual([]);
    },
  );
});
