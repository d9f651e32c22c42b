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

const reads = {
  list: (flag: ThreadFlagColumn) => db.emails.listFlaggedAcrossAccounts({ flag, nowMs: 1_000 }),
  count: (flag: ThreadFlagColumn) => db.emails.countFlaggedThreadsAcrossAccounts({ flag, nowMs: 1_000 }),
};

// The application never gathers statistics, so the planner's choice without them is the one users get.
describe.each([
  ["without statistics", false],
  ["with statistics", true],
] as const)("the cross-account flagged-thread reads %s", (_, analyzed) => {
  it.each([
    ["list", "replyLater", "idx_emails_reply_later", "ROW_NUMBER()", [1_000, 50]],
    ["list", "pinned", "idx_emails_pinned", "ROW_NUMBER()", [1_000, 50]],
    ["count", "replyLater", "idx_emails_reply_later", "COUNT(*)", [1_000]],
    ["count", "pinned", "idx_emails_pinned", "COUNT(*)", [1_000]],
  ] as const)(
    "%s %s threads through %s, never a walk of every message",
    async (read, flag, index, marker, params) => {
      if (analyzed) await db.driver.exec("ANALYZE");
      const statements = store.statementsFrom("SELECT");
      await reads[read](flag);
      const [sql] = statements().filter((text) => text.includes(marker));
      if (!sql) throw new Error(`the flagged ${read} ran no statement`);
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
