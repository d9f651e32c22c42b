import { describe, expect, it } from "vitest";

import type { Database } from "../database";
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
  await db.driver.exec("ANALYZE");
});

describe("the cross-account flagged-thread read", () => {
  it.each([
    ["replyLater", "idx_emails_reply_later"],
    ["pinned", "idx_emails_pinned"],
  ] as const)("reads %s threads through %s, never a scan of every message", async (flag, index) => {
    const statements = store.statementsFrom("SELECT");
    await db.emails.listFlaggedAcrossAccounts({ flag, nowMs: 1_000 });
    const [sql] = statements().filter((text) => text.includes("ROW_NUMBER()"));
    if (!sql) throw new Error("the flagged read ran no statement");
    const plan = await db.driver.query<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, [1_000, 50]);
    const details = plan.map((step) => step.detail);
    expect(details.some((detail) => detail.includes(`USING INDEX ${index}`))).toBe(true);
    expect(details.filter((detail) => /^SCAN emails\b/.test(detail) && !detail.includes("USING"))).toEqual(
      [],
    );
  });
});
