import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { compileQuery } from "@corvanta/core/search/compileQuery";
import { parseQuery } from "@corvanta/core/search/queryParser";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "../testing/mailStoreFixtures";
import { queryPlan, recordingQueries } from "../testing/queryPlans";
import { openTestSearchStore } from "../testing/searchStore";
import {
  type BackfillPageResult,
  registerSearchBackfill,
  runSearchIndexPage,
  type SearchBackfillOptions,
  SEARCH_BACKFILL_PAGE,
  type SearchIndexTask,
} from "./searchBackfill";
import { IndexPageReads } from "./indexPageReads";
import { SearchRepo } from "./searchRepo";

const DAY = 86_400_000;
const NOW = Date.UTC(2025, 5, 1);

let host: HostHarness;
let db: Database;
let searchRepo: SearchRepo;
let options: SearchBackfillOptions;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  searchRepo = new SearchRepo((await openTestSearchStore(host)).driver);
  await addAccount(db);
  await db.mailboxes.upsertMany([
    mailboxRow("INBOX", { role: "inbox" }),
    mailboxRow("Sent", { role: "sent" }),
  ]);
  options = {
    pageReads: new IndexPageReads(db.driver),
    searchRepo,
    config: { retentionDays: null },
    now: () => NOW,
  };
});

const task = (pass: SearchIndexTask["pass"], accountId = "a1"): SearchIndexTask => ({
  kind: "search_index",
  accountId,
  pass,
});
const found = async (query: string) =>
  (await searchRepo.search(compileQuery(parseQuery(query)), "all", 2 * SEARCH_BACKFILL_PAGE)).map(
    (h) => h.emailId,
  );
/** `n` messages a day apart, the newest yesterday, in the inbox unless `odd` ones are sent. */
async function store(n: number): Promise<void> {
  const rows = Array.from({ length: n }, (_, i) => emailRow(`e${i}`, { receivedAt: NOW - (i + 1) * DAY }));
  await db.commitEnvelopes(
    "a1",
    null,
    rows,
    rows.map((_, i) => [i % 2 ? "Sent" : "INBOX"]),
  );
}
async function runPages(t: SearchIndexTask): Promise<BackfillPageResult[]> {
  const pages: BackfillPageResult[] = [];
  do pages.push(await runSearchIndexPage(t, options));
  while (!pages[pages.length - 1]?.done);
  return pages;
}

describe("envelopes pass", () => {
  it("walks newest first in pages, with folder roles, and marks itself complete", async () => {
    const stored = SEARCH_BACKFILL_PAGE + 50;
    await store(stored);
    expect(await runPages(task("envelopes"))).toEqual([
      { done: false, nextPageToken: null, committed: SEARCH_BACKFILL_PAGE },
      { done: true, nextPageToken: null, committed: 50 },
    ]);
    expect(await searchRepo.getIndexState("a1")).toMatchObject({
      lastIndexedReceivedAt: NOW - stored * DAY,
      lastIndexedEmailId: `e${stored - 1}`,
      envelopesPassComplete: true,
      bodiesPassComplete: false,
    });
    expect(await found("in:sent")).toHaveLength(stored / 2);
    expect((await found("in:inbox"))[0]).toBe("e0");
  });

  it("pages through messages that share one time by id, reading only the account's own", async () => {
    const at = NOW - DAY;
    const ours = Array.from({ length: SEARCH_BACKFILL_PAGE + 3 }, (_, i) =>
      emailRow(`m${String(i).padStart(3, "0")}`, {
        receivedAt: at,
        to: [{ address: "carol@example.org", displayName: "Carol" }],
        cc: [{ address: "dave@example.org", displayName: null }],
        bcc: [{ address: "erin@example.org", displayName: null }],
      }),
    );
    await db.commitEnvelopes(
      "a1",
      null,
      ours,
      ours.map(() => ["INBOX"]),
    );
    await addAccount(db, "a2");
    const theirs = [emailRow("x1", { accountId: "a2", receivedAt: at })];
    await db.commitEnvelopes("a2", null, theirs, [[]]);

    expect((await runPages(task("envelopes"))).map((page) => page.committed)).toEqual([
      SEARCH_BACKFILL_PAGE,
      3,
    ]);
    for (const query of ["to:carol", "to:dave", "to:erin", "from:sender"]) {
      expect(new Set(await found(query)), query).toEqual(new Set(ours.map((row) => row.id)));
    }
  });

  it("starts a later page at its cursor in the received-time index, not at the newest message", async () => {
    await store(3);
    const recorded = recordingQueries(db.driver);
    const rows = await new IndexPageReads(recorded.driver).envelopes("a1", {
      limit: 200,
      beforeReceivedAt: NOW - 2 * DAY,
      beforeEmailId: "e1",
    });
    expect(rows.map((row) => row.id)).toEqual(["e2"]);
    const plan = (await queryPlan(db.driver, recorded.queries[0])).join("\n");
    expect(plan).toContain("USING INDEX idx_emails_received (account_id=? AND received_at<?)");
  });

  it("stops at the retention cut-off, asking the setting on every page", async () => {
    await store(40);
    const asked: number[] = [];
    options.getRetentionDays = () => (asked.push(asked.length), 30);
    expect(await runPages(task("envelopes"))).toEqual([{ done: true, nextPageToken: null, committed: 30 }]);
    expect(asked).toHaveLength(1);
    expect(await found("in:inbox OR in:sent")).toHaveLength(30);
    expect((await searchRepo.getIndexState("a1"))?.envelopesPassComplete).toBe(true);
  });

  it("marks an account whose newest message is past the cut-off complete at once", async () => {
    await store(3);
    options.config = { retentionDays: 0 };
    expect(await runPages(task("envelopes"))).toEqual([{ done: true, nextPageToken: null, committed: 0 }]);
    expect((await searchRepo.getIndexState("a1"))?.envelopesPassComplete).toBe(true);
  });
});

describe("a page with a row that cannot be written", () => {
  it("writes the others with their attachments, logs the failure and moves the cursor past it", async () => {
    await store(3);
    await db.attachments.setForEmail("a1", "e0", [
      {
        accountId: "a1",
        emailId: "e0",
        id: "1",
        filename: "plan.pdf",
        contentType: "application/pdf",
        size: 1,
        inline: false,
        contentId: null,
        blobRef: null,
      },
    ]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    options.searchRepo = Object.assign(Object.create(searchRepo) as SearchRepo, {
      insertMessages: (rows: Parameters<SearchRepo["insertMessages"]>[0]) =>
        rows.some((r) => r.emailId === "e1")
          ? Promise.reject(new Error("disk"))
          : searchRepo.insertMessages(rows),
    });
    expect(await runPages(task("envelopes"))).toEqual([{ done: true, nextPageToken: null, committed: 2 }]);
    expect(warn.mock.calls.map((c) => c[0])).toEqual(["[SearchBackfillRunner] envelope index failed"]);
    warn.mockRestore();
    expect(await found("filename:plan has:attachment")).toEqual(["e0"]);
    expect(await found("in:inbox OR in:sent")).toEqual(["e0", "e2"]);
    expect((await searchRepo.getIndexState("a1"))?.lastIndexedEmailId).toBe("e2");
  });
});

describe("bodies pass", () => {
  const hydrate = (emailId: string, bodyText: string) =>
    db.hydrateBodyAtomic({ accountId: "a1", emailId, bodyText, bodyHtml: "", attachments: [] });

  it("indexes stored bodies and marks the pass complete only once every row was indexed", async () => {
    await store(3);
    await runPages(task("envelopes"));
    await hydrate("e0", "anchor chain");
    await hydrate("e1", "anchor rope");
    expect(await runPages(task("bodies"))).toEqual([{ done: true, nextPageToken: null, committed: 2 }]);
    expect((await searchRepo.getIndexState("a1"))?.bodiesPassComplete).toBe(false);
    expect((await found("anchor")).sort()).toEqual(["e0", "e1"]);
    await hydrate("e2", "anchor bolt");
    expect(await runPages(task("bodies"))).toEqual([{ done: true, nextPageToken: null, committed: 1 }]);
    expect((await searchRepo.getIndexState("a1"))?.bodiesPassComplete).toBe(true);
  });

  it("is left nothing to do for bodies stored before the envelopes pass, which indexed them", async () => {
    await store(3);
    await hydrate("e0", "anchor chain");
    await hydrate("e2", "<p>anchor</p> bolt");
    await runPages(task("envelopes"));
    expect((await found("anchor")).sort()).toEqual(["e0", "e2"]);
    expect(await searchRepo.listUnindexedBodies("a1", 10)).toEqual(["e1"]);
    await hydrate("e1", "anchor rope");
    const patchBodies = vi.spyOn(searchRepo, "patchBodies");
    expect(await runPages(task("bodies"))).toEqual([{ done: true, nextPageToken: null, committed: 1 }]);
    expect(patchBodies.mock.calls.flatMap(([rows]) => rows.map((r) => r.emailId))).toEqual(["e1"]);
    expect((await searchRepo.getIndexState("a1"))?.bodiesPassComplete).toBe(true);
    expect((await found("anchor")).sort()).toEqual(["e0", "e1", "e2"]);
  });

  it("finishes a page of messages without stored bodies without marking the pass complete", async () => {
    await store(2);
    await runPages(task("envelopes"));
    expect(await runPages(task("bodies"))).toEqual([{ done: true, nextPageToken: null, committed: 0 }]);
    expect((await searchRepo.getIndexState("a1"))?.bodiesPassComplete).toBe(false);
  });
});

describe("the page's body reads", () => {
  it("send only the stripped text where there is one, and the index takes the same words", async () => {
    await store(3);
    const bodies: [id: string, text: string, html: string, stripped: string | null][] = [
      ["e0", "plain words", "<p>marked words</p>", "stripped words"],
      ["e1", "plain only", "", null],
      ["e2", "fallback text", "<p>markup</p>", null],
    ];
    for (const [emailId, bodyText, bodyHtml, bodyTextStripped] of bodies) {
      await db.hydrateBodyAtomic({
        accountId: "a1",
        emailId,
        bodyText,
        bodyHtml,
        bodyTextStripped,
        attachments: [],
      });
    }
    const read = await new IndexPageReads(db.driver).bodies("a1", ["e0", "e1", "e2"]);
    expect(Object.fromEntries(read)).toEqual({
      e0: { bodyText: "", bodyHtml: "", bodyTextStripped: "stripped words" },
      e1: { bodyText: "plain only", bodyHtml: "", bodyTextStripped: null },
      e2: { bodyText: "fallback text", bodyHtml: "<p>markup</p>", bodyTextStripped: null },
    });
    await runPages(task("envelopes"));
    const cases: [query: string, ids: string[]][] = [
      ["stripped", ["e0"]],
      ["marked", []],
      ["plain", ["e1"]],
      ["markup", ["e2"]],
      ["fallback", []],
    ];
    for (const [query, ids] of cases) expect({ query, ids: await found(query) }).toEqual({ query, ids });
  });
});

describe("registration and the account gate", () => {
  it("registers the search_index handler, which finishes refused accounts at once", async () => {
    await store(2);
    const handlers = new Map<string, (t: SearchIndexTask) => Promise<BackfillPageResult>>();
    registerSearchBackfill({
      ...options,
      scheduler: { registerHandler: (kind, handler) => void handlers.set(kind, handler) },
      shouldIndexAccount: (accountId) => accountId === "a1",
    });
    const handler = handlers.get("search_index");
    expect(await handler?.(task("envelopes", "proton-1"))).toEqual({
      done: true,
      nextPageToken: null,
      committed: 0,
    });
    expect(await searchRepo.getIndexState("proton-1")).toBeNull();
    expect(await handler?.(task("envelopes"))).toEqual({ done: true, nextPageToken: null, committed: 2 });
  });
});
