import { afterAll, beforeAll, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { addAccount, emailRow, openTestMailStore } from "../testing/mailStoreFixtures";
import { ResultMessageReads } from "./resultMessageReads";

let host: HostHarness;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());

it("reads what a result row shows, by id within the account, and leaves out what is not stored", async () => {
  const { db } = await openTestMailStore(host);
  await addAccount(db);
  await addAccount(db, "a2");
  await db.emails.insertMany([
    emailRow("named", {
      threadId: "t1",
      subject: "Quarterly “numbers”",
      preview: "see attached",
      isRead: true,
      from: { address: "zoë@example.org", displayName: 'Zoë "Z" Ng' },
    }),
    emailRow("bare", {
      threadId: "t2",
      isStarred: true,
      from: { address: "x@example.org", displayName: null },
    }),
  ]);
  await db.emails.insertMany([emailRow("other", { accountId: "a2" })]);
  const found = await new ResultMessageReads(db.driver).getMany("a1", [
    "named",
    "bare",
    "other",
    "gone",
    "named",
  ]);
  expect(Object.fromEntries(found)).toEqual({
    named: {
      threadId: "t1",
      isRead: true,
      isStarred: false,
      subject: "Quarterly “numbers”",
      preview: "see attached",
      from: { email: "zoë@example.org", name: 'Zoë "Z" Ng' },
    },
    bare: {
      threadId: "t2",
      isRead: false,
      isStarred: true,
      subject: "Subject bare",
      preview: "",
      from: { email: "x@example.org", name: null },
    },
  });
});

it("reads the newest message of each thread of the account, and nothing for a thread not stored", async () => {
  const { db } = await openTestMailStore(host);
  await addAccount(db);
  await addAccount(db, "a2");
  await db.emails.insertMany([
    emailRow("old", { threadId: "t1", receivedAt: 1_000 }),
    emailRow("newest", {
      threadId: "t1",
      receivedAt: 3_000,
      isRead: true,
      subject: "Re: plan",
      preview: "agreed",
      from: { address: "kim@example.org", displayName: "Kim" },
    }),
    emailRow("middle", { threadId: "t1", receivedAt: 2_000 }),
    emailRow("alone", {
      threadId: "t2",
      receivedAt: 500,
      from: { address: "x@example.org", displayName: null },
    }),
  ]);
  await db.emails.insertMany([
    emailRow("later elsewhere", { accountId: "a2", threadId: "t1", receivedAt: 9_000 }),
  ]);
  const leaders = await new ResultMessageReads(db.driver).newestOfThreads("a1", ["t1", "t2", "t3"]);
  expect(leaders.sort((a, b) => a.threadId.localeCompare(b.threadId))).toEqual([
    {
      accountId: "a1",
      id: "newest",
      threadId: "t1",
      receivedAt: 3_000,
      isRead: true,
      isStarred: false,
      subject: "Re: plan",
      preview: "agreed",
      from: { address: "kim@example.org", displayName: "Kim" },
    },
    expect.objectContaining({
      id: "alone",
      threadId: "t2",
      from: { address: "x@example.org", displayName: null },
    }),
  ]);
});

// The application never gathers statistics, so the planner's choice without them is the one users get.
it.each([
  ["without statistics", false],
  ["with statistics", true],
])(
  "finds the threads' messages through the thread index %s, never a walk of every message",
  async (_, analyzed) => {
    const store = await openTestMailStore(host);
    const { db } = store;
    await addAccount(db);
    // Enough mail of other threads that a walk of the table would be the planner's real alternative.
    await db.emails.insertMany(
      Array.from({ length: 400 }, (_, n) => emailRow(`m${n}`, { threadId: `t${n % 200}`, receivedAt: n })),
    );
    if (analyzed) await db.driver.exec("ANALYZE");
    const threadIds = ["t1", "t2", "t3"];
    const statements = store.statementsFrom("SELECT");
    await new ResultMessageReads(db.driver).newestOfThreads("a1", threadIds);
    const [sql] = statements();
    if (!sql) throw new Error("the read ran no statement");
    const plan = await db.driver.query<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, ["a1", ...threadIds]);
    const details = plan.map((step) => step.detail);
    expect(details.some((detail) => detail.includes("USING INDEX idx_emails_thread"))).toBe(true);
    expect(details.filter((detail) => /^SCAN emails\b/.test(detail))).toEqual([]);
  },
);
