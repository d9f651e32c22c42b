import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { compileQuery } from "@corvanta/core/search/compileQuery";
import { htmlToText } from "@corvanta/core/search/htmlToText";
import { parseQuery } from "@corvanta/core/search/queryParser";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { envelope, openTestSearchStore } from "../testing/searchStore";
import type { EnvelopeInsertRow } from "./searchRows";
import { SearchRepo } from "./searchRepo";

// A zone away from UTC, so a date read in UTC instead of the user's zone shows.
const zoneBefore = process.env.TZ;
process.env.TZ = "Asia/Tokyo";

/** A moment of the user's wall clock. */
const local = (month: number, day: number, hour = 12, minute = 0) =>
  new Date(2024, month - 1, day, hour, minute).getTime();

/** A small mailbox; each message differs from the others in what the queries below ask. */
const MAILBOX: Array<EnvelopeInsertRow & { body: string }> = [
  {
    ...envelope({
      emailId: "s1",
      subject: "Invoice for March",
      fromEmail: "joe@example.com",
      isUnread: true,
      hasAttachment: true,
      receivedAt: local(3, 9, 0, 30),
    }),
    body: "please pay",
  },
  {
    ...envelope({
      emailId: "s2",
      subject: "Lunch",
      fromEmail: "ann@x.org",
      isStarred: true,
      receivedAt: local(3, 8, 23, 30),
    }),
    body: "noon at the usual place",
  },
  {
    ...envelope({
      emailId: "s3",
      subject: "東京都庁の会議について",
      fromName: "田中",
      fromEmail: "tanaka@example.jp",
      hasAttachment: true,
      receivedAt: local(3, 1),
    }),
    body: "来週の定例会議は東京都庁で行います。資料を添付します。",
  },
  {
    ...envelope({ emailId: "s4", subject: "Rendez-vous", receivedAt: local(1, 15) }),
    body: htmlToText("<p>On se retrouve au caf&eacute; &#x2014; &agrave; midi</p>"),
  },
  {
    ...envelope({
      emailId: "s5",
      subject: "Re: Invoice",
      fromEmail: "joe@example.com",
      receivedAt: local(2, 1),
    }),
    body: "paid",
  },
];

let host: HostHarness;
let repo: SearchRepo;

beforeAll(async () => {
  host = new HostHarness();
  const { driver } = await openTestSearchStore(host);
  repo = new SearchRepo(driver);
  for (const { body, ...row } of MAILBOX) {
    await repo.insertEnvelope(row);
    await repo.patchBody({ accountId: row.accountId, emailId: row.emailId, bodyText: body });
  }
});
afterAll(async () => {
  await host.close();
  if (zoneBefore === undefined) delete process.env.TZ;
  else process.env.TZ = zoneBefore;
});

const found = async (query: string) =>
  (await repo.search(compileQuery(parseQuery(query)), "all", 50)).map((hit) => hit.emailId);

describe("search semantics over a real index", () => {
  // Newest first: unions and operator-only queries have no relevance to rank by.
  it.each([
    ["from:joe OR is:starred", ["s1", "s2", "s5"]],
    ["is:unread OR has:attachment", ["s1", "s3"]],
    ["after:2024-03-09 OR before:2024-02-02", ["s1", "s5", "s4"]],
    ["invoice OR is:starred", ["s1", "s2", "s5"]],
    ["(is:unread OR is:starred) -from:joe", ["s2"]],
    ["-(is:read is:starred)", ["s1", "s3", "s5", "s4"]],
    ["is:unread -is:unread", []],
    ["is:read is:unread", []],
    ["has:attachment -has:attachment OR is:starred", ["s2"]],
    ["after:2024-03-09", ["s1"]],
    ["after:2024/03/09", ["s1"]],
    ["after:2024.3.9", ["s1"]],
    ["before:2024-03-09", ["s2", "s3", "s5", "s4"]],
    ["before:2024-03-09T00:00:00+01:00", ["s1", "s2", "s3", "s5", "s4"]],
    ["before:2024-03-08T23:00:00+09:00", ["s3", "s5", "s4"]],
    ["after:2024-03 before:2024-03-09", ["s2", "s3"]],
    ["subject:re:invoice", ["s5"]],
  ])("%s", async (query, expected) => {
    expect(await found(query)).toEqual(expected);
  });

  // Words inside runs of a script written without spaces, and decoded references.
  it.each([
    ["会議", ["s3"]],
    ["京都", ["s3"]],
    ["定例会議", ["s3"]],
    ["東京都庁", ["s3"]],
    ["資料を添付", ["s3"]],
    ["大阪", []],
    ["会議 invoice", []],
    ["café", ["s4"]],
    ["cafe midi", ["s4"]],
    ["à midi", ["s4"]],
  ])("%s", async (query, expected) => {
    expect((await found(query)).sort()).toEqual(expected);
  });
});
