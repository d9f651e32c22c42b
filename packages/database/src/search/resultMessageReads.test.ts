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
