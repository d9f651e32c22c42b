import { beforeEach, describe, expect, it } from "vitest";
import type { SyncKeyCursor } from "@corvanta/core/adapters/imap";

import type { Database } from "../database";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openMailStoreBeforeEach,
  type TestMailStore,
} from "../testing/mailStoreFixtures";
import { queryPlan, recordingQueries } from "../testing/queryPlans";
import { DELETE_TOMBSTONE_TTL_MS, EmailRepo } from "./emailRepo";
import { writeTransaction } from "./storeTx";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach((opened) => {
  store = opened;
  db = opened.db;
});

const DAY = 86_400_000;

describe("the envelope upsert", () => {
  it.each([
    { latched: true, stored: false, incoming: true, kept: false },
    { latched: false, stored: false, incoming: true, kept: true },
    { latched: true, stored: true, incoming: false, kept: true },
    { latched: false, stored: true, incoming: false, kept: false },
  ])("latched $latched: read and starred $stored, incoming $incoming -> $kept", async (c) => {
    await db.emails.insertMany([emailRow("m1", { isRead: c.stored, isStarred: c.stored })]);
    if (c.latched) {
      await writeTransaction(db, (tx) => db.emails.setLocalIntentIn(tx, "a1", "m1", "j-1"));
    }
    await db.emails.insertMany([
      emailRow("m1", { isRead: c.incoming, isStarred: c.incoming, subject: "new" }),
    ]);
    const row = await db.emails.get("a1", "m1");
    expect(row).toMatchObject({ isRead: c.kept, isStarred: c.kept, subject: "new" });
    expect(row?.localIntentId).toBe(c.latched ? "j-1" : null);
  });

  it.each([null, 9_000])(
    "never changes a stored snooze (incoming %s), nor body_hydrated",
    async (incoming) => {
      await db.emails.insertMany([emailRow("m1", { snoozedUntil: 5_000 })]);
      await db.emails.markBodyHydrated("a1", "m1");
      await db.emails.insertMany([emailRow("m1", { snoozedUntil: incoming, bodyHydrated: false })]);
      expect(await db.emails.get("a1", "m1")).toMatchObject({ snoozedUntil: 5_000, bodyHydrated: true });
    },
  );

  it("takes a new row's snooze and every server column, and round-trips each field", async () => {
    const row = emailRow("m1", {
      messageId: "<m1@x>",
      inReplyTo: "<m0@x>",
      references: ["<m0@x>"],
      to: [{ address: "to@example.org", displayName: "To" }],
      headers: { "x-a": "1" },
      snoozedUntil: 7,
      scheduledSendAt: 8,
      attachmentCount: 2,
      notability: 3,
      bodyTextStripped: "plain",
      categories: ["Work"],
      replyLater: true,
      pinned: true,
      providerDraftRef: "d1",
      isDraft: true,
    });
    await db.emails.insertMany([row]);
    // The stripped text is read apart: row reads leave it out.
    expect(await db.emails.get("a1", "m1")).toEqual({ ...row, bodyTextStripped: null, localIntentId: null });
    expect(await db.emails.listStrippedTexts("a1", { ids: ["m1"] })).toEqual(new Map([["m1", "plain"]]));
  });

  it("reads the stripped texts of messages or of whole threads, only those that have one", async () => {
    await db.emails.insertMany([
      emailRow("m1", { threadId: "t1", bodyTextStripped: "one" }),
      emailRow("m2", { threadId: "t1", bodyTextStripped: null }),
      emailRow("m3", { threadId: "t2", bodyTextStripped: "three" }),
      emailRow("m4", { threadId: "t3", bodyTextStripped: "four" }),
    ]);
    expect(await db.emails.listStrippedTexts("a1", { threadIds: ["t1", "t2"] })).toEqual(
      new Map([
        ["m1", "one"],
        ["m3", "three"],
      ]),
    );
    expect(await db.emails.listStrippedTexts("a1", { ids: ["m2", "m4"] })).toEqual(new Map([["m4", "four"]]));
    expect(await db.emails.listStrippedTexts("a1", { ids: [] })).toEqual(new Map());
  });

  it("writes 120 envelopes with three statements of 50, 50 and 20 rows", async () => {
    const sent = store.statementsFrom("INSERT INTO emails");
    await db.emails.insertMany(Array.from({ length: 120 }, (_, i) => emailRow(`m${i}`)));
    const rowsPerStatement = sent().map((sql) => sql.split("), (").length);
    expect(rowsPerStatement).toEqual([50, 50, 20]);
    expect(await db.emails.countForAccount("a1")).toBe(120);
    expect(store.events.filter((e) => e.kind === "emails")).toHaveLength(1);
  });

  it("emits one event per account with that account's ids", async () => {
    await addAccount(db, "a2");
    await db.emails.insertMany([emailRow("m1"), emailRow("m2", { accountId: "a2" }), emailRow("m3")]);
    expect(store.events).toEqual([
      { kind: "emails", accountId: "a1", ids: ["m1", "m3"] },
      { kind: "emails", accountId: "a2", ids: ["m2"] },
    ]);
  });
});

describe("reading rows", () => {
  it("reads a JSON null list as an empty list, and an unknown category list as null", async () => {
    await db.emails.insertMany([emailRow("m1")]);
    await db.driver.exec("UPDATE emails SET to_json = 'null', references_json = 'null' WHERE id = 'm1'");
    expect(await db.emails.get("a1", "m1")).toMatchObject({ to: [], references: [], categories: null });
  });

  it("raises an error to the reader for a column that is not JSON", async () => {
    await db.emails.insertMany([emailRow("m1")]);
    await db.driver.exec("UPDATE emails SET headers_json = '{broken' WHERE id = 'm1'");
    await expect(db.emails.get("a1", "m1")).rejects.toThrow(/headers_json is not valid JSON/);
  });
});

describe("flags and the latch", () => {
  it("updates only the given flags, clears a snooze with null, and sends nothing for no flags", async () => {
    await db.emails.insertMany([emailRow("m1", { isStarred: true, snoozedUntil: 5 })]);
    await db.emails.updateFlags("a1", "m1", { isRead: true, snoozedUntil: null, pinned: true });
    expect(await db.emails.get("a1", "m1")).toMatchObject({
      isRead: true,
      isStarred: true,
      snoozedUntil: null,
      pinned: true,
    });
    const sent = store.statementsFrom("UPDATE emails");
    await db.emails.updateFlags("a1", "m1", {});
    expect(sent()).toEqual([]);
  });

  it.each([true, false])("applies a server update honouring the latch (latched %s)", async (latched) => {
    await db.mailboxes.upsert(mailboxRow("inbox"));
    await db.emails.insertMany([emailRow("m1", { snoozedUntil: 50 })]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox"]);
    await writeTransaction(db, async (tx) => {
      if (latched) await db.emails.setLocalIntentIn(tx, "a1", "m1", "j-1");
      await db.emails.updateFlagsIn(tx, "a1", "m1", { isRead: true });
    });
    await writeTransaction(db, (tx) =>
      db.emails.applyServerEmailUpdateIn(
        tx,
        emailRow("m1", { isRead: false, subject: "edited", snoozedUntil: null }),
      ),
    );
    expect(await db.emails.get("a1", "m1")).toMatchObject({
      subject: "edited",
      isRead: latched,
      snoozedUntil: 50,
    });
    expect(await db.emailMailboxes.listMembership("a1", "m1")).toEqual(["inbox"]);
    await writeTransaction(db, (tx) => db.emails.clearLocalIntentIn(tx, "a1", "m1"));
    expect(await db.emails.getLocalIntent("a1", "m1")).toBeNull();
  });

  it("lists the latched subset of a long id list", async () => {
    await db.emails.insertMany(Array.from({ length: 600 }, (_, i) => emailRow(`m${i}`)));
    await writeTransaction(db, async (tx) => {
      await db.emails.setLocalIntentIn(tx, "a1", "m3", "j");
      await db.emails.setLocalIntentIn(tx, "a1", "m555", "j");
    });
    const ids = Array.from({ length: 700 }, (_, i) => `m${i}`);
    expect([...(await db.emails.listLocalIntentLatched("a1", ids))].sort()).toEqual(["m3", "m555"]);
    expect((await db.emails.listExistingIds("a1", ids)).size).toBe(600);
  });
});

describe("folder lists", () => {
  beforeEach(async () => {
    await db.mailboxes.upsertMany([
      mailboxRow("inbox", { role: "inbox" }),
      mailboxRow("trash", { role: "trash" }),
      mailboxRow("work", { role: "inbox" }),
    ]);
  });

  it("lists a folder's index with placeholders, leaving out messages moved elsewhere", async () => {
    await db.emails.insertMany([
      emailRow("here", { receivedAt: 40 }),
      emailRow("moved", { receivedAt: 30 }),
      emailRow("unfiled", { receivedAt: 20 }),
    ]);
    await db.emailMailboxes.setMembershipsBatch("a1", [
      { emailId: "here", mailboxIds: ["inbox"] },
      { emailId: "moved", mailboxIds: ["trash"] },
    ]);
    await db.folderIdIndex.upsertPage(
      "a1",
      "inbox",
      [
        { emailId: "here", sortReceivedAt: 40 },
        { emailId: "moved", sortReceivedAt: 30 },
        { emailId: "unfiled", sortReceivedAt: 20 },
        { emailId: "absent", sortReceivedAt: 10 },
      ],
      5,
    );
    const page = await db.emails.listFolderRowsPage("a1", "inbox", { limit: 10 });
    expect(page.map((e) => [e.emailId, e.sortReceivedAt, e.email?.id ?? null])).toEqual([
      ["here", 40, "here"],
      ["unfiled", 20, "unfiled"],
      ["absent", 10, null],
    ]);
    const next = await db.emails.listFolderRowsPage("a1", "inbox", {
      limit: 10,
      beforeReceivedAt: 20,
      beforeEmailId: "unfiled",
    });
    expect(next.map((e) => e.emailId)).toEqual(["absent"]);
  });

  it("pages newest first by (received, id), strictly before the cursor", async () => {
    await db.emails.insertMany([
      emailRow("a", { receivedAt: 10 }),
      emailRow("b", { receivedAt: 10 }),
      emailRow("c", { receivedAt: 10 }),
      emailRow("d", { receivedAt: 5 }),
    ]);
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ["a", "b", "c", "d"].map((emailId) => ({ emailId, mailboxIds: ["inbox"] })),
    );
    const ids = async (opts: { limit: number; beforeReceivedAt?: number; beforeEmailId?: string }) => [
      (await db.emails.listByMailbox("a1", "inbox", opts)).map((e) => e.id),
      (await db.emails.listByAccount("a1", opts)).map((e) => e.id),
    ];
    expect(await ids({ limit: 2 })).toEqual([
      ["c", "b"],
      ["c", "b"],
    ]);
    expect(await ids({ limit: 5, beforeReceivedAt: 10, beforeEmailId: "b" })).toEqual([
      ["a", "d"],
      ["a", "d"],
    ]);
    expect(await db.emails.listMembershipless("a1", 10)).toEqual([]);
  });

  it("lists a folder's sync keys newest first: flags, and whether the envelope is empty", async () => {
    await addAccount(db, "a2");
    await db.mailboxes.upsert(mailboxRow("inbox", { accountId: "a2", role: "inbox" }));
    const noSender = { address: "", displayName: null };
    await db.emails.insertMany([
      emailRow("moved", { receivedAt: 60 }),
      emailRow("flags", { accountId: "a2", receivedAt: 50 }),
      emailRow("flags", { receivedAt: 40, isRead: true, isStarred: true, isDraft: true, pinned: true }),
      emailRow("later", { receivedAt: 35, replyLater: true }),
      emailRow("husk", { receivedAt: 30, subject: "", messageId: null, from: noSender }),
      emailRow("no-subject", { receivedAt: 20, subject: "" }),
      emailRow("ids-only", { receivedAt: 10, subject: "", messageId: "<m@x>", from: noSender }),
    ]);
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ["flags", "later", "husk", "no-subject", "ids-only"].map((emailId) => ({
        emailId,
        mailboxIds: ["inbox"],
      })),
    );
    await db.emailMailboxes.setMemberships("a1", "moved", ["trash"]);
    await db.emailMailboxes.setMemberships("a2", "flags", ["inbox"]);
    const none = { isRead: false, isStarred: false, isDraft: false, replyLater: false, pinned: false };
    expect((await db.emails.listSyncKeysByMailbox("a1", "inbox", { limit: 10 })).keys).toEqual([
      { id: "flags", ...none, isRead: true, isStarred: true, isDraft: true, pinned: true, headerless: false },
      { id: "later", ...none, replyLater: true, headerless: false },
      { id: "husk", ...none, headerless: true },
      { id: "no-subject", ...none, headerless: false },
      { id: "ids-only", ...none, headerless: false },
    ]);
    const newest = await db.emails.listSyncKeysByMailbox("a1", "inbox", { limit: 2 });
    expect(newest.keys.map((key) => key.id)).toEqual(["flags", "later"]);
    expect(newest.next).toEqual({ receivedAt: 35, id: "later" });
    // By id: only the account's messages the folder holds, whatever else the list names.
    const named = await db.emails.listSyncKeysInMailbox("a1", "inbox", [
      "husk",
      "moved",
      "absent",
      "flags",
      "husk",
    ]);
    expect(named.map((key) => key.id).sort()).toEqual(["flags", "husk"]);
    expect(named.find((key) => key.id === "husk")).toMatchObject({ headerless: true, isRead: false });
    expect(await db.emails.listSyncKeysInMailbox("a1", "inbox", [])).toEqual([]);
  });

  it.each([
    ["a folder's own", "INBOX\u00004711"],
    ["quotes and backslashes", 'say "hi" \\ \\u0000'],
    ["line breaks and brackets", 'a\n],["b",1]'],
    ["letters past ASCII", "Entwürfe\u0000📬 1"],
  ])("gives back an id with %s as it is stored", async (_, id) => {
    await db.emails.insertMany([emailRow(id, { isStarred: true })]);
    await db.emailMailboxes.setMemberships("a1", id, ["inbox"]);
    expect((await db.emails.listSyncKeysByMailbox("a1", "inbox", { limit: 10 })).keys).toEqual([
      {
        id,
        isRead: false,
        isStarred: true,
        isDraft: false,
        replyLater: false,
        pinned: false,
        headerless: false,
      },
    ]);
  });

  it("answers a large folder's sync keys in a few characters a message, not a row of named columns", async () => {
    const ids = Array.from({ length: 2_000 }, (_, uid) => `INBOX\u0000${uid + 1}`);
    await db.emails.insertMany(
      ids.map((id, uid) => emailRow(id, { receivedAt: uid, isRead: uid % 2 === 0 })),
    );
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ids.map((emailId) => ({ emailId, mailboxIds: ["inbox"] })),
    );
    const recorded = recordingQueries(db.driver);
    const emails = new EmailRepo({ driver: recorded.driver, events: db.events });
    const { keys, next } = await emails.listSyncKeysByMailbox("a1", "inbox", { limit: 5_000 });
    expect(next).toBeNull();
    expect(keys.map((key) => key.id)).toEqual([...ids].reverse());
    expect(keys.filter((key) => key.isRead)).toHaveLength(1_000);
    // Each id's own text is 14 characters of JSON; rows of seven named columns took about 100 in all.
    expect(recorded.queries).toHaveLength(1);
    expect(recorded.queries[0]?.answerChars).toBeLessThan(ids.length * 30);
  });

  it("pages a folder's keys from each page's cursor, equal times included, each key once", async () => {
    // Twelve messages at three times: pages of five end inside a run of equal times.
    const ids = Array.from({ length: 12 }, (_, n) => `m${String(n).padStart(2, "0")}`);
    await db.emails.insertMany(ids.map((id, n) => emailRow(id, { receivedAt: 100 * Math.floor(n / 4) })));
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ids.map((emailId) => ({ emailId, mailboxIds: ["inbox"] })),
    );
    const pages: string[][] = [];
    let after: SyncKeyCursor | undefined;
    do {
      const page = await db.emails.listSyncKeysByMailbox("a1", "inbox", { limit: 5, after });
      pages.push(page.keys.map((key) => key.id));
      after = page.next ?? undefined;
    } while (after);
    const whole = (await db.emails.listSyncKeysByMailbox("a1", "inbox", { limit: 100 })).keys;
    expect(pages.map((page) => page.length)).toEqual([5, 5, 2]);
    expect(pages.flat()).toEqual(whole.map((key) => key.id));
    expect(new Set(pages.flat()).size).toBe(12);
    // A later page starts its walk at the cursor, not at the newest message.
    const recorded = recordingQueries(db.driver);
    const emails = new EmailRepo({ driver: recorded.driver, events: db.events });
    await emails.listSyncKeysByMailbox("a1", "inbox", { limit: 5, after: { receivedAt: 100, id: "m05" } });
    const plan = (await queryPlan(db.driver, recorded.queries[0])).join("\n");
    expect(plan).toMatch(/SEARCH e USING INDEX idx_emails_received \(account_id=\? AND received_at<\?\)/);
  });

  it("lists the account's rows in no folder newest first, finding them by key alone", async () => {
    await addAccount(db, "a2");
    await db.emails.insertMany([
      emailRow("filed", { receivedAt: 50 }),
      emailRow("lost-b", { receivedAt: 30 }),
      emailRow("lost-a", { receivedAt: 30 }),
      emailRow("lost-old", { receivedAt: 10 }),
      emailRow("lost-new", { receivedAt: 40 }),
      emailRow("elsewhere", { accountId: "a2", receivedAt: 60 }),
    ]);
    await db.emailMailboxes.setMemberships("a1", "filed", ["inbox"]);
    const recorded = recordingQueries(db.driver);
    const emails = new EmailRepo({ driver: recorded.driver, events: db.events });
    expect(await emails.listMembershipless("a1", 3)).toEqual(["lost-new", "lost-b", "lost-a"]);
    expect(await emails.listMembershipless("a1", 10)).toEqual(["lost-new", "lost-b", "lost-a", "lost-old"]);
    // The account's rows are walked through the covering primary key, never row by row in time order.
    const plan = (await queryPlan(db.driver, recorded.queries[0])).join("\n");
    expect(plan).toMatch(/SEARCH o USING COVERING INDEX/);
    expect(plan).not.toContain("idx_emails_received");
  });

  it("lists role folders once per message, across accounts or for the listed ones", async () => {
    await addAccount(db, "a2");
    await db.mailboxes.upsert(mailboxRow("in2", { accountId: "a2", role: "inbox" }));
    await db.emails.insertMany([
      emailRow("both", { receivedAt: 3, isStarred: true }),
      emailRow("trashed", { receivedAt: 2, isStarred: true }),
      emailRow("other", { accountId: "a2", receivedAt: 1 }),
    ]);
    await db.emailMailboxes.setMembershipsBatch("a1", [
      { emailId: "both", mailboxIds: ["inbox", "work"] },
      { emailId: "trashed", mailboxIds: ["trash"] },
    ]);
    await db.emailMailboxes.setMemberships("a2", "other", ["in2"]);
    const ids = (rows: { accountId: string; id: string }[]) => rows.map((r) => `${r.accountId}/${r.id}`);
    expect(ids(await db.emails.listByRoleAcrossAccounts({ role: "inbox" }))).toEqual(["a1/both", "a2/other"]);
    expect(ids(await db.emails.listByRoleAcrossAccounts({ role: "inbox", accountIds: ["a2"] }))).toEqual([
      "a2/other",
    ]);
    expect(ids(await db.emails.listByAccountRole("a1", "inbox", { limit: 10 }))).toEqual(["a1/both"]);
    expect(ids(await db.emails.listStarredAcrossAccounts({}))).toEqual(["a1/both", "a1/trashed"]);
    expect(ids(await db.emails.listStarredAcrossAccounts({ roles: ["trash"] }))).toEqual(["a1/trashed"]);
  });
});

describe("snoozes and thread flags", () => {
  it("lists snoozed rows after now, soonest first, and due snoozes", async () => {
    await db.emails.insertMany([
      emailRow("due", { snoozedUntil: 90 }),
      emailRow("s1", { snoozedUntil: 200 }),
      emailRow("s2", { snoozedUntil: 200 }),
      emailRow("s3", { snoozedUntil: 300 }),
      emailRow("none"),
    ]);
    const snoozed = (opts: { beforeSnoozedUntilMs?: number; beforeEmailId?: string } = {}) =>
      db.emails.listSnoozedAcrossAccounts({ nowMs: 100, ...opts }).then((rows) => rows.map((r) => r.id));
    expect(await snoozed()).toEqual(["s1", "s2", "s3"]);
    expect(await snoozed({ beforeSnoozedUntilMs: 200, beforeEmailId: "s1" })).toEqual(["s2", "s3"]);
    expect((await db.emails.findDueSnoozes(100)).map((r) => r.id)).toEqual(["due"]);
  });

  it("lists one flagged row per thread, the newest, leaving out rows snoozed until later", async () => {
    const now = 1_000_000;
    await db.emails.insertMany([
      emailRow("old", { threadId: "t", receivedAt: 1, pinned: true }),
      emailRow("new", { threadId: "t", receivedAt: 2, pinned: true }),
      emailRow("asleep", { threadId: "u", receivedAt: 3, pinned: true, snoozedUntil: now + DAY }),
      emailRow("woken", { threadId: "v", receivedAt: 0, pinned: true, snoozedUntil: now - 1 }),
      emailRow("later", { threadId: "w", receivedAt: 4, replyLater: true }),
    ]);
    const flagged = await db.emails.listFlaggedAcrossAccounts({ flag: "pinned", nowMs: now });
    expect(flagged.map((r) => r.id)).toEqual(["new", "woken"]);
    expect(await db.emails.countFlaggedThreadsAcrossAccounts({ flag: "pinned", nowMs: now })).toBe(2);
    expect(await db.emails.countFlaggedThreadsAcrossAccounts({ flag: "replyLater", nowMs: now })).toBe(1);
  });

  it("counts flagged threads past the list's page, a thread id shared by two accounts twice", async () => {
    await addAccount(db, "a0");
    await db.emails.insertMany([
      ...Array.from({ length: 503 }, (_, n) =>
        emailRow(`r${n}`, { threadId: `t${n}`, receivedAt: n, replyLater: true }),
      ),
      emailRow("r0-again", { threadId: "t0", receivedAt: 600, replyLater: true }),
      emailRow("r0", { accountId: "a0", threadId: "t0", receivedAt: 601, replyLater: true }),
    ]);
    expect(await db.emails.listFlaggedAcrossAccounts({ flag: "replyLater", nowMs: 1 })).toHaveLength(500);
    expect(await db.emails.countFlaggedThreadsAcrossAccounts({ flag: "replyLater", nowMs: 1 })).toBe(504);
  });
});

describe("threads, fallbacks and counts", () => {
  beforeEach(async () => {
    await addAccount(db, "a0");
    await db.emails.insertMany([
      emailRow("m1", { threadId: "t", receivedAt: 2, bodyHydrated: true }),
      emailRow("m2", { threadId: "t", receivedAt: 1 }),
      emailRow("m3", { threadId: "u", receivedAt: 3, size: 99 }),
      emailRow("m1", { accountId: "a0", threadId: "t", receivedAt: 1 }),
    ]);
  });

  it("reads threads in received order and resolves ids without an account by account id", async () => {
    expect((await db.emails.listByThread("a1", "t")).map((r) => r.id)).toEqual(["m2", "m1"]);
    expect((await db.emails.listByThreads("a1", ["t", "u"])).length).toBe(3);
    expect(
      (await db.emails.listByThreadIds({ accountId: "a1", threadIds: ["t", "u"], limit: 2 })).map(
        (r) => r.id,
      ),
    ).toEqual(["m2", "m1"]);
    expect(await db.emails.findAccountIdForEmail("m1")).toBe("a0");
    expect(await db.emails.findAccountIdForThread("u")).toBe("a1");
    expect(await db.emails.findLatestRowByThread("t")).toMatchObject({ accountId: "a0", id: "m1" });
  });

  it("reads a thread through the thread index, not the account's received-time index", async () => {
    const recorded = recordingQueries(db.driver);
    const emails = new EmailRepo({ driver: recorded.driver, events: db.events });
    expect((await emails.listByThread("a1", "t")).map((r) => r.id)).toEqual(["m2", "m1"]);
    const plan = await queryPlan(db.driver, recorded.queries[0]);
    expect(plan.some((step) => step.includes("USING INDEX idx_emails_thread"))).toBe(true);
    expect(plan.join("\n")).not.toContain("idx_emails_received");
  });

  it("counts rows and unhydrated rows since a bound", async () => {
    expect(await db.emails.countForAccountSince("a1", 2)).toBe(2);
    expect(await db.emails.countBodyHydratedForAccountSince("a1", 2)).toBe(1);
    expect(await db.emails.countAllSince(1)).toBe(4);
    expect(await db.emails.countBodyHydratedAllSince(1)).toBe(1);
    const first = await db.emails.listUnhydratedSince(1, 2);
    expect(first).toEqual([
      { accountId: "a1", id: "m3", receivedAt: 3, size: 99 },
      { accountId: "a1", id: "m2", receivedAt: 1, size: 10 },
    ]);
    expect(await db.emails.listUnhydratedSince(1, 5, { receivedAt: 1, id: "m2" })).toEqual([
      { accountId: "a0", id: "m1", receivedAt: 1, size: 10 },
    ]);
  });
});

describe("deletes and tombstones", () => {
  it("deletes rows with their bodies, memberships and index rows, naming the threads that lost them", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox"));
    await db.emails.insertMany([emailRow("m1", { threadId: "t" }), emailRow("m2", { threadId: "t" })]);
    await db.emailMailboxes.setMembershipsBatch("a1", [{ emailId: "m1", mailboxIds: ["inbox"] }]);
    await db.folderIdIndex.upsertPage("a1", "inbox", [{ emailId: "m2", sortReceivedAt: 1 }], 1);
    await db.bodies.upsert("a1", "m1", "text", "");
    store.events.length = 0;
    await db.emails.deleteMany("a1", ["m1", "m2", "m1"]);
    expect(store.events).toEqual([
      {
        kind: "emails",
        accountId: "a1",
        ids: ["m1", "m2"],
        deletedIds: ["m1", "m2"],
        deletedThreadIds: ["t"],
      },
    ]);
    for (const table of ["emails", "email_bodies", "email_mailboxes", "folder_id_index"]) {
      expect(await db.driver.query(`SELECT * FROM ${table}`)).toEqual([]);
    }
  });

  it("deletes an account's messages and index rows only", async () => {
    await addAccount(db, "a2");
    await db.emails.insertMany([emailRow("m1"), emailRow("m2", { accountId: "a2" })]);
    await db.folderIdIndex.upsertPage("a1", "inbox", [{ emailId: "x", sortReceivedAt: 1 }], 1);
    await db.emails.deleteForAccount("a1");
    expect(await db.emails.countForAccount("a1")).toBe(0);
    expect(await db.emails.countForAccount("a2")).toBe(1);
    expect(await db.folderIdIndex.count("a1", "inbox")).toBe(0);
  });

  it.each([
    { age: 10 * DAY, listed: true, pruned: false },
    { age: 40 * DAY, listed: false, pruned: true },
  ])("treats a tombstone $age ms old as listed $listed", async ({ age, listed, pruned }) => {
    await db.driver.exec("INSERT INTO email_delete_tombstones VALUES ('a1', 'm1', ?)", [Date.now() - age]);
    expect((await db.emails.listDeleteTombstoned("a1", ["m1", "m2"])).has("m1")).toBe(listed);
    await db.emails.pruneDeleteTombstones();
    expect(await db.driver.query("SELECT email_id FROM email_delete_tombstones")).toHaveLength(
      pruned ? 0 : 1,
    );
    expect(DELETE_TOMBSTONE_TTL_MS).toBe(2_678_400_000);
  });

  it("removes the tombstones of ids the provider confirmed deleted", async () => {
    await db.driver.exec("INSERT INTO email_delete_tombstones VALUES ('a1', 'm1', ?), ('a1', 'm2', ?)", [
      Date.now(),
      Date.now(),
    ]);
    await db.emails.removeDeleteTombstones("a1", ["m1"]);
    expect([...(await db.emails.listDeleteTombstoned("a1", ["m1", "m2"]))]).toEqual(["m2"]);
  });
});

describe("calendar invites", () => {
  it("lists calendar parts by content type or .ics name in folders of the role", async () => {
    await db.mailboxes.upsertMany([
      mailboxRow("inbox", { role: "inbox" }),
      mailboxRow("trash", { role: "trash" }),
    ]);
    await db.emails.insertMany([
      emailRow("m1", { receivedAt: 2, to: [{ address: "me@example.org", displayName: null }] }),
      emailRow("m2", { receivedAt: 1 }),
    ]);
    await db.emailMailboxes.setMembershipsBatch("a1", [
      { emailId: "m1", mailboxIds: ["inbox"] },
      { emailId: "m2", mailboxIds: ["trash"] },
    ]);
    const part = (id: string, filename: string, contentType: string) => ({
      accountId: "a1",
      emailId: "m1",
      id,
      filename,
      contentType,
      size: 1,
      inline: false,
      contentId: null,
      blobRef: null,
    });
    await db.attachments.setForEmail("a1", "m1", [
      part("1", "", "TEXT/Calendar; method=REQUEST"),
      part("2", "INVITE.ICS", "application/octet-stream"),
      part("3", "a.pdf", "application/pdf"),
      part("4", "", "application/ics"),
    ]);
    await db.attachments.setForEmail("a1", "m2", [{ ...part("1", "x.ics", "text/calendar"), emailId: "m2" }]);
    const invites = await db.emails.listCalendarInviteAttachmentsByAccountRole("inbox", { limit: 10 });
    expect(invites.map((i) => `${i.emailId}/${i.attachmentId}`)).toEqual(["m1/1", "m1/2", "m1/4"]);
    expect(invites[0]).toMatchObject({
      subject: "Subject m1",
      to: [{ address: "me@example.org" }],
      blobRef: null,
    });
  });
});
