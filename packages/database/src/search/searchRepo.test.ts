import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { compileQuery } from "@corvanta/core/search/compileQuery";
import { parseQuery } from "@corvanta/core/search/queryParser";
import type { CompiledQuery } from "@corvanta/core/search/queryTypes";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DatabaseDriver } from "../drivers/types";
import { queryPlan, recordingQueries } from "../testing/queryPlans";
import { envelope, openTestSearchStore } from "../testing/searchStore";
import { SearchRepo } from "./searchRepo";
import type { SearchHit } from "./searchRows";
import { snippetSegments, SNIPPET_CLOSE, SNIPPET_OPEN } from "./snippetSegments";

let host: HostHarness;
let driver: DatabaseDriver;
let repo: SearchRepo;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(async () => {
  await host.close();
});
beforeEach(async () => {
  ({ driver } = await openTestSearchStore(host));
  repo = new SearchRepo(driver);
});

const compiled = (query: string): CompiledQuery => compileQuery(parseQuery(query));
const ids = async (query: string, scope: Parameters<SearchRepo["search"]>[1] = "all") =>
  (await repo.search(compiled(query), scope, 50)).map((h) => h.emailId);
const count = async (sql: string) =>
  (await driver.query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${sql}`))[0]?.n;

describe("insertEnvelope", () => {
  it("written twice leaves one document and one row with the second call's values", async () => {
    await repo.insertEnvelope(
      envelope({ emailId: "e1", subject: "first", isUnread: true, mailboxRoles: " inbox " }),
    );
    await repo.insertEnvelope(
      envelope({ emailId: "e1", subject: "second", isUnread: false, mailboxRoles: " trash " }),
    );
    expect(await count("message_fts")).toBe(1);
    expect(await count("message_rowid")).toBe(1);
    expect(
      await driver.query("SELECT fts_subject, is_unread, mailbox_roles, body_indexed FROM message_meta"),
    ).toEqual([{ fts_subject: "second", is_unread: 0, mailbox_roles: " inbox ", body_indexed: 0 }]);
    expect(await ids("first")).toEqual([]);
    expect(await ids("second")).toEqual(["e1"]);
  });

  it("keeps an indexed body when the envelope is written again, as a flag change does", async () => {
    await repo.insertEnvelope(envelope({ emailId: "e1", subject: "Figures", isUnread: true }));
    await repo.patchBody({ accountId: "acc-a", emailId: "e1", bodyText: "quarterly numbers enclosed" });
    await repo.insertEnvelope(envelope({ emailId: "e1", subject: "Figures", isUnread: false }));
    expect(await ids("quarterly")).toEqual(["e1"]);
    expect(await driver.query("SELECT body_indexed, is_unread FROM message_meta")).toEqual([
      { body_indexed: 1, is_unread: 0 },
    ]);
  });
});

describe("insertMessages", () => {
  it("writes a carried body and the roles read with it; a later envelope write keeps both", async () => {
    await repo.insertEnvelope(envelope({ emailId: "e1", subject: "Figures", mailboxRoles: " trash " }));
    await repo.insertMessages([
      {
        ...envelope({ emailId: "e1", subject: "Figures", mailboxRoles: " inbox " }),
        bodyText: "quarterly numbers",
      },
      { ...envelope({ emailId: "e2", subject: "Plain", mailboxRoles: " sent " }) },
    ]);
    await repo.insertEnvelope(envelope({ emailId: "e1", subject: "Figures", isStarred: true }));
    expect(await ids("quarterly in:inbox")).toEqual(["e1"]);
    expect(await count("message_fts")).toBe(2);
    expect(
      await driver.query(
        `SELECT m.email_id, m.body_indexed, m.mailbox_roles, m.doc_rowid = r.rowid AS keyed
         FROM message_meta m JOIN message_rowid r USING (account_id, email_id) ORDER BY m.email_id`,
      ),
    ).toEqual([
      { email_id: "e1", body_indexed: 1, mailbox_roles: " inbox ", keyed: 1 },
      { email_id: "e2", body_indexed: 0, mailbox_roles: " sent ", keyed: 1 },
    ]);
  });
});

describe("patchBody", () => {
  it("does nothing for a message that was never indexed", async () => {
    await repo.patchBody({ accountId: "acc-a", emailId: "nope", bodyText: "text" });
    expect([await count("message_fts"), await count("message_rowid"), await count("message_meta")]).toEqual([
      0, 0, 0,
    ]);
  });

  it("rebuilds the document from the envelope copies, so both stay searchable", async () => {
    await repo.insertEnvelope(
      envelope({
        emailId: "e1",
        subject: "Plan",
        fromName: "Joe",
        fromEmail: "joe@x.org",
        attachmentNames: "plan.pdf",
      }),
    );
    await repo.patchBody({ accountId: "acc-a", emailId: "e1", bodyText: "the body words" });
    for (const query of ["body", "subject:plan", "from:joe", "filename:plan"])
      expect(await ids(query)).toEqual(["e1"]);
    expect(await count("message_fts")).toBe(1);
    expect(await repo.listUnindexedBodies("acc-a", 10)).toEqual([]);
  });
});

describe("document lengths", () => {
  // What each ranking row says of its document's length, beside what FTS5 stored.
  const lengths = () =>
    driver.query<{ id: string; length: number | null; stored: number }>(
      `SELECT m.email_id AS id, m.doc_length AS length, docsize_tokens(s.sz) AS stored
       FROM message_meta m JOIN message_fts_docsize s ON s.id = m.doc_rowid ORDER BY m.email_id`,
    );

  it("follow every write of a document", async () => {
    const steps: Array<[string, () => Promise<void>, Record<string, number>]> = [
      [
        "a new envelope",
        () => repo.insertEnvelope(envelope({ emailId: "e1", subject: "Two words" })),
        { e1: 2 },
      ],
      [
        "a body patch",
        () => repo.patchBody({ accountId: "acc-a", emailId: "e1", bodyText: "three more words" }),
        { e1: 5 },
      ],
      [
        "an envelope written again over a kept body",
        () => repo.insertEnvelope(envelope({ emailId: "e1", subject: "Now three words", isUnread: false })),
        { e1: 6 },
      ],
      [
        "envelopes carrying bodies",
        () =>
          repo.insertMessages([
            { ...envelope({ emailId: "e1", subject: "One" }), bodyText: "" },
            { ...envelope({ emailId: "e2", subject: "Other" }), bodyText: "a b c d" },
          ]),
        { e1: 1, e2: 5 },
      ],
      ["a rebuild of the index", () => repo.rebuildFtsIndex(), { e1: 1, e2: 5 }],
    ];
    for (const [step, write, expected] of steps) {
      await write();
      expect(await lengths(), step).toEqual(
        Object.entries(expected).map(([id, n]) => ({ id, length: n, stored: n })),
      );
    }
  });

  it("rank as the stored length does", async () => {
    const bodies: Array<[string, string]> = [
      ["short", "budget"],
      ["long", "budget with a great many other words around it to make it long"],
    ];
    for (const [emailId, body] of bodies)
      await repo.insertMessages([{ ...envelope({ emailId, subject: "Plan" }), bodyText: body }]);
    const hits = await repo.search(compiled("budget"), "all", 10);
    const expected = await driver.query<{ id: string; score: number }>(
      `SELECT r.email_id AS id, bm25(message_fts, 1.0, 2.0, 1.5, 1.5, 1.5, 2.0) AS score FROM message_fts
       JOIN message_rowid r ON r.rowid = message_fts.rowid WHERE message_fts MATCH 'budget*' ORDER BY r.email_id`,
    );
    expect(hits.map((h) => [h.emailId, h.score]).sort()).toEqual(expected.map((e) => [e.id, e.score]));
    expect(hits.map((h) => h.emailId)).toEqual(["short", "long"]);
  });
});

describe("updateMetadata", () => {
  it("changes only the given columns, and nothing without any", async () => {
    await repo.insertEnvelope(envelope({ emailId: "e1", isUnread: true, mailboxRoles: " " }));
    await repo.updateMetadata({ accountId: "acc-a", emailId: "e1", mailboxRoles: " archive inbox " });
    await repo.updateMetadata({ accountId: "acc-a", emailId: "e1" });
    expect(await driver.query("SELECT is_unread, is_starred, mailbox_roles FROM message_meta")).toEqual([
      { is_unread: 1, is_starred: 0, mailbox_roles: " archive inbox " },
    ]);
    await repo.updateMetadata({ accountId: "acc-a", emailId: "e1", isUnread: false, isStarred: true });
    expect(await ids("is:starred is:read in:archive")).toEqual(["e1"]);
  });
});

describe("deleting", () => {
  it("deleteMany removes the document, rowid and row of each id and nothing else", async () => {
    for (const id of ["e1", "e2", "e3"])
      await repo.insertEnvelope(envelope({ emailId: id, subject: "common" }));
    await repo.insertEnvelope(envelope({ accountId: "acc-b", emailId: "e1", subject: "common" }));
    await repo.deleteMany("acc-a", ["e1", "e3", "missing"]);
    expect(await count("message_fts")).toBe(2);
    expect(await count("message_rowid")).toBe(2);
    expect(
      (await repo.search(compiled("common"), "all", 10)).map((h) => `${h.accountId}/${h.emailId}`).sort(),
    ).toEqual(["acc-a/e2", "acc-b/e1"]);
  });

  it("drains a marked account in chunks, hidden from results from the moment it is marked", async () => {
    for (let i = 0; i < 250; i++)
      await repo.insertEnvelope(envelope({ accountId: "gone", emailId: `e${i}`, subject: "x" }));
    await repo.insertEnvelope(envelope({ emailId: "kept", subject: "x" }));
    await repo.markAccountForDeletion("gone");
    expect(await ids("x")).toEqual(["kept"]);
    expect(await ids("is:read")).toEqual(["kept"]);
    const answers = [];
    for (let i = 0; i < 3; i++) answers.push(await repo.drainDeletion("gone", 100));
    expect(answers).toEqual([false, false, true]);
    expect(await count("search_pending_deletions")).toBe(0);
    expect([await count("message_fts"), await count("message_rowid"), await count("message_meta")]).toEqual([
      1, 1, 1,
    ]);
  });
});

describe("search", () => {
  beforeEach(async () => {
    const day = 86_400_000;
    const now = Date.now();
    await repo.insertEnvelope(
      envelope({ emailId: "old", subject: "budget budget", receivedAt: now - 300 * day }),
    );
    await repo.insertEnvelope(envelope({ emailId: "new", subject: "budget budget", receivedAt: now - day }));
    await repo.insertEnvelope(
      envelope({ emailId: "weak", subject: "misc", receivedAt: now - day, mailboxRoles: " sentinel " }),
    );
    await repo.patchBody({ accountId: "acc-a", emailId: "weak", bodyText: `budget ${"filler ".repeat(60)}` });
    await repo.insertEnvelope(
      envelope({ emailId: "sent", subject: "misc", receivedAt: now - 2 * day, mailboxRoles: " inbox sent " }),
    );
  });

  it("ranks the stronger of two equally recent matches first, and recent mail above old", async () => {
    const hits = await repo.search(compiled("budget"), "all", 10);
    expect(hits.map((h) => h.emailId)).toEqual(["new", "weak", "old"]);
    expect(hits.every((h) => h.score < 0)).toBe(true);
  });

  it("ranks a message dated in the future as if it came now, never past every other", async () => {
    await repo.insertEnvelope(
      envelope({ emailId: "future", subject: "budget budget", receivedAt: Date.now() + 40 * 86_400_000 }),
    );
    expect(await ids("budget")).toEqual(["future", "new", "weak", "old"]);
  });

  it("orders operator-only queries newest first, with a score of 0 without a match", async () => {
    expect(await ids("subject:budget")).toEqual(["new", "old"]);
    const matched = await repo.search(compiled("subject:budget"), "all", 1);
    const [ranked] = await driver.query<{ score: number }>(
      `SELECT bm25(message_fts, 1.0, 2.0, 1.5, 1.5, 1.5, 2.0) AS score FROM message_fts
       JOIN message_rowid r ON r.rowid = message_fts.rowid
       WHERE message_fts MATCH 'subject:"budget"*' AND r.email_id = 'new'`,
    );
    expect(matched.map((h) => [h.emailId, h.score])).toEqual([["new", ranked?.score]]);
    expect(ranked?.score).toBeLessThan(0);
    const hits = await repo.search(compiled("is:read"), "all", 2);
    expect(hits.map((h) => [h.emailId, h.score])).toEqual([
      ["new", 0],
      ["weak", 0],
    ]);
  });

  it("matches roles as whole words and the pattern literally", async () => {
    expect(await ids("in:sent")).toEqual(["sent"]);
    expect(await ids("in:sentinel")).toEqual(["weak"]);
    expect(await ids("-in:sent subject:misc")).toEqual(["weak"]);
    for (const role of ["se_t", "s%", "sent%", "_ent"]) {
      expect(
        await repo.search(
          { matchExpr: null, where: { mailboxRoles: [role] }, pureStructured: true },
          "all",
          10,
        ),
      ).toEqual([]);
    }
  });

  it("binds every value, so quotes and SQL in a query are plain text", async () => {
    for (const query of [
      "account:' OR 1=1 --",
      "in:\"x' OR '1'='1\"",
      "label:)) OR ((",
      `budget'); DROP TABLE message_meta; --`,
    ]) {
      await repo.search(compiled(query), "all", 10);
    }
    expect(await ids("account:' OR 1=1 --")).toEqual([]);
    expect(await count("message_meta")).toBe(4);
  });

  it("keeps to the scope and the account filters", async () => {
    await repo.insertEnvelope(envelope({ accountId: "acc-b", emailId: "b1", subject: "budget" }));
    expect(await ids("budget", { accountId: "acc-b" })).toEqual(["b1"]);
    expect(await ids("account:acc-b")).toEqual(["b1"]);
    expect((await ids("-account:acc-b budget")).sort()).toEqual(["new", "old", "weak"]);
  });

  it.each(["is:unread", "is:read", "in:sent", "-in:trash", "after:2024-03-01 before:2030-01-01"])(
    "serves %s across every account newest first from the received-time index, without sorting",
    async (query) => {
      const recorded = recordingQueries(driver);
      await new SearchRepo(recorded.driver).search(compiled(query), "all", 50);
      const plan = await queryPlan(driver, recorded.queries[0]);
      expect(plan.some((step) => step.includes("idx_meta_received_all"))).toBe(true);
      expect(plan.join("\n")).not.toContain("TEMP B-TREE");
    },
  );

  it.each(["budget", "budget -misc is:unread in:inbox -in:trash", "from:joe"])(
    "ranks the hits of %s from the ranking index, reading only the best rows whole",
    async (query) => {
      const recorded = recordingQueries(driver);
      await new SearchRepo(recorded.driver).search(compiled(query), "all", 50);
      const plan = (await queryPlan(driver, recorded.queries[0])).join("\n");
      expect(plan).toContain("SEARCH m USING COVERING INDEX idx_meta_doc_rank (doc_rowid=?)");
      expect(plan).not.toMatch(/SCAN m\b|message_rowid/);
    },
  );

  it("leaves out what a lone negated term matches, newest first", async () => {
    expect(await ids("-budget")).toEqual(["sent"]);
    expect(await ids("-misc -subject:budget")).toEqual([]);
  });
});

describe("snippets", () => {
  it("come as plain and highlighted segments, in hit order, null without a document", async () => {
    await repo.insertEnvelope(envelope({ emailId: "e1", subject: "Lunch plans" }));
    await repo.patchBody({
      accountId: "acc-a",
      emailId: "e1",
      bodyText: "Shall we have <b>lunch</b> at noon",
    });
    await repo.insertEnvelope(envelope({ emailId: "e2", subject: "Other" }));
    const expr = compiled("lunch").matchExpr as string;
    const hits = await repo.search(compiled("lunch"), "all", 10);
    const ghost = { ...(hits[0] as SearchHit), emailId: "ghost" };
    expect(await repo.fetchSnippets([ghost, ...hits], expr)).toEqual([
      { emailId: "ghost", subject: null, body: null },
      {
        emailId: "e1",
        subject: [
          { text: "Lunch", highlighted: true },
          { text: " plans", highlighted: false },
        ],
        body: [
          { text: "Shall we have <b>", highlighted: false },
          { text: "lunch", highlighted: true },
          { text: "</b> at noon", highlighted: false },
        ],
      },
    ]);
    expect(await repo.fetchSnippets([], expr)).toEqual([]);
  });

  it("split a plain, a marked and a plain word into three segments, dropping empty ones", () => {
    expect(snippetSegments(`a ${SNIPPET_OPEN}b${SNIPPET_CLOSE} c`)).toEqual([
      { text: "a ", highlighted: false },
      { text: "b", highlighted: true },
      { text: " c", highlighted: false },
    ]);
    expect(snippetSegments(`${SNIPPET_OPEN}x${SNIPPET_CLOSE}${SNIPPET_OPEN}y${SNIPPET_CLOSE}`)).toEqual([
      { text: "x", highlighted: true },
      { text: "y", highlighted: true },
    ]);
    expect(snippetSegments("")).toEqual([]);
  });
});

describe("index state and maintenance", () => {
  it("stores and reads back each account's progress", async () => {
    expect(await repo.getIndexState("acc-a")).toBeNull();
    const state = {
      accountId: "acc-a",
      lastIndexedReceivedAt: 1234,
      lastIndexedEmailId: "e9",
      envelopesPassComplete: true,
      bodiesPassComplete: false,
      updatedAt: 99,
    };
    await repo.setIndexState(state);
    await repo.setIndexState({ ...state, lastIndexedEmailId: null, updatedAt: 100 });
    expect(await repo.getIndexState("acc-a")).toEqual({ ...state, lastIndexedEmailId: null, updatedAt: 100 });
  });

  it("lists messages whose body is not indexed, and rebuilds the index intact", async () => {
    await repo.insertEnvelope(envelope({ emailId: "e1", subject: "alpha" }));
    await repo.insertEnvelope(envelope({ emailId: "e2", subject: "beta" }));
    await repo.patchBody({ accountId: "acc-a", emailId: "e2", bodyText: "gamma" });
    expect(await repo.listUnindexedBodies("acc-a", 10)).toEqual(["e1"]);
    await repo.rebuildFtsIndex();
    expect(await ids("gamma")).toEqual(["e2"]);
  });
});
