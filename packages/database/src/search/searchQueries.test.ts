import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { compileQuery } from "@corvanta/core/search/compileQuery";
import { parseQuery } from "@corvanta/core/search/queryParser";
import { COMPILE_CASES, NESTING_QUERIES } from "@corvanta/core/testing/searchQueryCases";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { envelope, openTestSearchStore } from "../testing/searchStore";
import type { EnvelopeInsertRow } from "./searchRows";
import { SearchRepo } from "./searchRepo";

const DAY = 86_400_000;
const NOW = Date.now();

/** A small mailbox, each message with words the queries below tell apart. */
const CORPUS: Array<EnvelopeInsertRow & { body: string }> = [
  {
    ...envelope({
      emailId: "e1",
      subject: "Invoice for March",
      fromName: "Joe Bloggs",
      fromEmail: "joe@example.com",
      toAddresses: "Ann Lee ann@x.org",
      mailboxRoles: " inbox ",
      isUnread: true,
      hasAttachment: true,
      attachmentNames: "invoice.pdf",
      receivedAt: NOW - 1 * DAY,
    }),
    body: "Please pay the quarterly invoice",
  },
  {
    ...envelope({
      emailId: "e2",
      subject: "Lunch on Friday",
      fromName: "Ann Lee",
      fromEmail: "ann@x.org",
      mailboxRoles: " inbox ",
      isStarred: true,
      receivedAt: NOW - 2 * DAY,
    }),
    body: "Shall we meet at 12:30 for lunch",
  },
  {
    ...envelope({
      emailId: "e3",
      subject: "Draft report",
      fromEmail: "me@self.org",
      mailboxRoles: " drafts ",
      hasAttachment: true,
      attachmentNames: "report.docx",
      receivedAt: NOW - 3 * DAY,
    }),
    body: "quarterly report draft attached",
  },
  {
    ...envelope({
      emailId: "e4",
      subject: "Re: Invoice for March",
      fromName: "Joe Bloggs",
      fromEmail: "joe@example.com",
      mailboxRoles: " sent ",
      receivedAt: NOW - 4 * DAY,
    }),
    body: "Paid the invoice",
  },
  {
    ...envelope({
      accountId: "acc-b",
      emailId: "e5",
      subject: "Sentinel alert",
      fromEmail: "alerts@sentinel.io",
      mailboxRoles: " sentinel ",
      isUnread: true,
      receivedAt: NOW - 5 * DAY,
    }),
    body: "disk usage warning",
  },
  {
    ...envelope({
      accountId: "acc-b",
      emailId: "e6",
      subject: "Café meeting",
      fromName: "Zoë",
      fromEmail: "zoe@x.org",
      mailboxRoles: " archive ",
      receivedAt: NOW - 6 * DAY,
    }),
    body: "Let us meet at the café",
  },
  {
    ...envelope({
      accountId: "acc-b",
      emailId: "e7",
      subject: "Spam offer",
      mailboxRoles: " spam ",
      receivedAt: NOW - 7 * DAY,
    }),
    body: "cheap invoice software",
  },
  {
    ...envelope({ emailId: "e8", subject: "Old news", mailboxRoles: " trash ", receivedAt: NOW - 400 * DAY }),
    body: "ancient history",
  },
];

let host: HostHarness;
let repo: SearchRepo;

beforeAll(async () => {
  host = new HostHarness();
  const { driver } = await openTestSearchStore(host);
  repo = new SearchRepo(driver);
  for (const { body, ...row } of CORPUS) {
    await repo.insertEnvelope(row);
    await repo.patchBody({ accountId: row.accountId, emailId: row.emailId, bodyText: body });
  }
});
afterAll(async () => {
  await host.close();
});

const search = (query: string, limit = 50) => repo.search(compileQuery(parseQuery(query)), "all", limit);

describe("queries over a real index", () => {
  // Newest first: these hold operators only, or no text at all.
  it.each([
    ["from:joe", ["e1", "e4"]],
    ["is:unread", ["e1", "e5"]],
    ["is:starred", ["e2"]],
    ["-invoice", ["e2", "e3", "e5", "e6", "e8"]],
    ["in:sent", ["e4"]],
    ["-in:trash -in:spam is:read", ["e2", "e3", "e4", "e6"]],
    ["has:attachment", ["e1", "e3"]],
    ["-has:attachment from:joe", ["e4"]],
    ["older:30d", ["e8"]],
    ["newer:30d -in:inbox", ["e3", "e4", "e5", "e6", "e7"]],
    ["filename:invoice", ["e1"]],
    ["subject:re", ["e3", "e4"]],
    ["to:ann", ["e1"]],
    ["account:acc-b -in:spam", ["e5", "e6"]],
  ])("%s", async (query, expected) => {
    expect((await search(query)).map((h) => h.emailId)).toEqual(expected);
  });

  // Ranked: the set is what counts.
  it.each([
    ["invoice -paid", ["e1", "e7"]],
    ["lunch OR café", ["e2", "e6"]],
    ["cafe", ["e6"]],
    ['"quarterly report"', ["e3"]],
    ["quarterly", ["e1", "e3"]],
    ["meet at 12:30", ["e2"]],
    ["account:acc-b meet", ["e6"]],
    ["invoice NOT (paid OR cheap)", ["e1"]],
    ["report OR -invoice", ["e2", "e3", "e5", "e6", "e8"]],
    ["joe@example.com", ["e1", "e4"]],
  ])("%s", async (query, expected) => {
    expect((await search(query)).map((h) => h.emailId).sort()).toEqual(expected);
  });

  it("keeps the limit, and gives the best hits highlighted snippets", async () => {
    const compiled = compileQuery(parseQuery("quarterly"));
    const hits = await repo.search(compiled, "all", 1);
    expect(hits).toHaveLength(1);
    const [snippet] = await repo.fetchSnippets(hits, compiled.matchExpr as string);
    expect(snippet?.body?.filter((s) => s.highlighted).map((s) => s.text)).toEqual(["quarterly"]);
  });
});

describe("the full-text engine", () => {
  it.each(COMPILE_CASES)("accepts what $query compiles to", async ({ expected }) => {
    await repo.search(expected, "all", 5);
    if (expected.matchExpr)
      await repo.fetchSnippets(await repo.search(expected, "all", 5), expected.matchExpr);
  });

  it.each(NESTING_QUERIES.map((q) => [q.slice(0, 30), q]))("accepts deep nesting: %s…", async (_, query) => {
    const compiled = compileQuery(parseQuery(query));
    expect(compiled.matchExpr ?? compiled.where.excludedMatchExpr).toBeTruthy();
    await search(query, 1);
  });

  it.each([
    [
      "any characters",
      [
        '"',
        "(",
        ")",
        "-",
        ":",
        " ",
        "*",
        "^",
        "+",
        "NEAR",
        "OR",
        "AND",
        "NOT",
        "from",
        "in:",
        "is:",
        "a",
        "é",
        "{",
        "}",
        "'",
        "%",
        "_",
        ",",
        ".",
      ],
      10,
    ],
    ["deep groups", ["(", "(", ")", " -", " ", " OR ", " NOT ", "a", "b", "from:c"], 120],
  ])("accepts every expression compiled from random input: %s", async (_, pieces, length) => {
    let seed = 11;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let n = 0; n < 300; n++) {
      const query = Array.from({ length }, () => pieces[Math.floor(random() * pieces.length)]).join("");
      await expect(search(query, 1), query).resolves.toBeDefined();
    }
  });
});
