import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import { ACCOUNT_WIDE } from "@corvanta/core/sync/syncStore";

import type { Database } from "../database";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openMailStoreBeforeEach,
  type TestMailStore,
} from "../testing/mailStoreFixtures";
import type { AttachmentRow } from "./attachmentRepo";
import { RecentMoveGuard } from "./recentMoveGuard";
import { writeTransaction } from "./storeTx";

let store: TestMailStore;
let db: Database;
const warnings: string[] = [];

openMailStoreBeforeEach(async (opened) => {
  store = opened;
  db = opened.db;
  await db.mailboxes.upsertMany([mailboxRow("inbox"), mailboxRow("archive"), mailboxRow("trash")]);
  warnings.length = 0;
  setLogSink((level, namespace, message) => {
    if (level === "warn") warnings.push(`${namespace} ${message}`);
  });
  store.events.length = 0;
});
afterEach(() => resetLogSink());

const membership = (id: string) => db.emailMailboxes.listMembership("a1", id);
const strippedText = async (id: string) =>
  (await db.emails.listStrippedTexts("a1", { ids: [id] })).get(id) ?? null;

describe("commitEnvelopes", () => {
  it("files each stub in its folders, or the default mailbox, and reports stubs with none", async () => {
    const { orphanedIds } = await db.commitEnvelopes(
      "a1",
      null,
      [emailRow("own"), emailRow("lost")],
      [["inbox", "archive"], []],
    );
    expect(orphanedIds).toEqual(["lost"]);
    expect(await membership("own")).toEqual(["archive", "inbox"]);
    expect(await db.emails.get("a1", "lost")).not.toBeNull();
    expect(await membership("lost")).toEqual([]);
    expect(warnings).toEqual([
      "corvanta.db commitEnvelopes: 1 envelope(s) of account a1 arrived without a folder: lost",
    ]);

    const filed = await db.commitEnvelopes("a1", "inbox", [emailRow("lost")], [[]]);
    expect(filed.orphanedIds).toEqual([]);
    expect(await membership("lost")).toEqual(["inbox"]);
    expect(await db.folderIdIndex.listPage("a1", "inbox", { limit: 5, offset: 0 })).toHaveLength(2);
  });

  it("replaces the membership of unlatched stubs and keeps that of latched or just-moved ones", async () => {
    const ids = ["plain", "latched", "moved"];
    await db.commitEnvelopes(
      "a1",
      null,
      ids.map((id) => emailRow(id)),
      ids.map(() => ["inbox"]),
    );
    await writeTransaction(db, (tx) => db.emails.setLocalIntentIn(tx, "a1", "latched", "j-1"));
    db.markRecentMembershipMove("a1", "moved");
    await db.commitEnvelopes(
      "a1",
      null,
      ids.map((id) => emailRow(id)),
      ids.map(() => ["trash"]),
    );
    expect(await Promise.all(ids.map(membership))).toEqual([["trash"], ["inbox"], ["inbox"]]);
  });

  it.each([
    { daysAgo: 10, written: false },
    { daysAgo: 40, written: true },
  ])("a stub tombstoned $daysAgo days ago is written: $written", async ({ daysAgo, written }) => {
    await db.driver.exec("INSERT INTO email_delete_tombstones VALUES ('a1', 'gone', ?)", [
      Date.now() - daysAgo * 86_400_000,
    ]);
    await db.commitEnvelopes("a1", "inbox", [emailRow("gone"), emailRow("kept")], [["inbox"], ["inbox"]]);
    expect((await db.emails.get("a1", "gone")) !== null).toBe(written);
    expect(await db.emails.get("a1", "kept")).not.toBeNull();
  });

  it("returns nothing for empty input and refuses lists of different lengths", async () => {
    expect(await db.commitEnvelopes("a1", "inbox", [], [])).toEqual({ orphanedIds: [] });
    await expect(db.commitEnvelopes("a1", "inbox", [emailRow("m1")], [["inbox"], []])).rejects.toThrow(
      "commitEnvelopes: stubs (1) and stubMailboxIds (2) length mismatch",
    );
  });

  it("announces envelopes and membership after the commit, and nothing when the commit fails", async () => {
    await db.commitEnvelopes("a1", null, [emailRow("m1")], [["inbox"]]);
    expect(store.events).toEqual([
      { kind: "emails", accountId: "a1", ids: ["m1"] },
      { kind: "email_mailboxes", accountId: "a1", ids: ["m1"] },
    ]);
    store.events.length = 0;
    // A stub of an account that is not stored fails its foreign key: nothing of the batch lands.
    const failing = db.commitEnvelopes(
      "a1",
      null,
      [emailRow("m2"), emailRow("m3", { accountId: "ghost" })],
      [["inbox"], ["inbox"]],
    );
    await expect(failing).rejects.toThrow(/FOREIGN KEY/);
    expect(store.events).toEqual([]);
    expect(await db.emails.get("a1", "m2")).toBeNull();
  });

  const cursorOf = async () => (await db.syncState.get("a1", ACCOUNT_WIDE))?.cursor ?? null;
  const next = { cursor: { mailboxId: ACCOUNT_WIDE, cursor: "c2", lastSyncedAt: 2 } };

  it.each([
    { case: "stored envelopes", rows: () => [emailRow("m1")], moved: "c2" },
    { case: "only envelopes deleted here for good", rows: () => [emailRow("gone")], moved: "c2" },
    { case: "no envelopes", rows: () => [], moved: "c2" },
    // The envelopes' foreign key fails; the cursor's statement, sent with them, rolls back too.
    {
      case: "a failing commit",
      rows: () => [emailRow("m2"), emailRow("m3", { accountId: "ghost" })],
      moved: "c1",
    },
  ])("moves a cursor given with $case only if the commit lands", async ({ rows, moved }) => {
    await db.syncState.upsert("a1", ACCOUNT_WIDE, "c1", 1);
    await db.emails.addDeleteTombstones("a1", ["gone"]);
    store.events.length = 0;
    const given = rows();
    const commit = db.commitEnvelopes(
      "a1",
      null,
      given,
      given.map(() => ["inbox"]),
      next,
    );
    if (moved === "c1") await expect(commit).rejects.toThrow(/FOREIGN KEY/);
    else await commit;
    expect(await cursorOf()).toBe(moved);
    expect(store.events.filter((event) => event.kind === "sync_state")).toHaveLength(moved === "c2" ? 1 : 0);
  });

  it("builds rows handed over pending once its look-ups are sent, and refuses rows other than those named", async () => {
    await db.emails.addDeleteTombstones("a1", ["gone"]);
    const lookups = store.statementsFrom("SELECT");
    let sentAtBuild: string[] = [];
    await db.commitEnvelopes(
      "a1",
      null,
      {
        ids: ["m1", "gone"],
        build: () => {
          sentAtBuild = lookups();
          return [emailRow("m1"), emailRow("gone")];
        },
      },
      [["inbox"], ["inbox"]],
    );
    // The tombstone and latch look-ups were on their way while the rows were made.
    expect(sentAtBuild).toHaveLength(2);
    expect(await db.emails.get("a1", "m1")).not.toBeNull();
    expect(await db.emails.get("a1", "gone")).toBeNull();

    await db.syncState.upsert("a1", ACCOUNT_WIDE, "c1", 1);
    store.events.length = 0;
    for (const built of [[emailRow("m3"), emailRow("m2")], [emailRow("m2")]]) {
      const commit = db.commitEnvelopes(
        "a1",
        null,
        { ids: ["m2", "m3"], build: () => built },
        [["inbox"], ["inbox"]],
        next,
      );
      await expect(commit).rejects.toThrow(/pending rows built/);
    }
    expect(await db.emails.listExistingIds("a1", ["m2", "m3"])).toEqual(new Set());
    expect(await cursorOf()).toBe("c1");
    expect(store.events).toEqual([]);
  });
});

describe("hydrateBodiesAtomic", () => {
  const part = (emailId: string, id: string): AttachmentRow => ({
    accountId: "a1",
    emailId,
    id,
    filename: `${id}.txt`,
    contentType: "text/plain",
    size: 1,
    inline: false,
    contentId: null,
    blobRef: null,
  });

  beforeEach(async () => {
    await db.emails.insertMany(
      ["m1", "m2", "m3"].map((id) => emailRow(id, { preview: "old", bodyTextStripped: "s" })),
    );
  });

  it("commits the other inputs when one message was deleted meanwhile", async () => {
    await db.emails.deleteMany("a1", ["m2"]);
    await db.hydrateBodiesAtomic(
      ["m1", "m2", "m3"].map((emailId) => ({
        accountId: "a1",
        emailId,
        bodyText: `text ${emailId}`,
        bodyHtml: "",
        attachments: [part(emailId, "p1"), part(emailId, "p2")],
      })),
    );
    for (const id of ["m1", "m3"]) {
      expect(await db.bodies.get("a1", id)).toEqual({ bodyText: `text ${id}`, bodyHtml: "" });
      expect(await db.emails.get("a1", id)).toMatchObject({
        bodyHydrated: true,
        attachmentCount: 2,
        preview: "old",
      });
      expect((await db.attachments.listForEmail("a1", id)).map((a) => a.id)).toEqual(["p1", "p2"]);
    }
    expect(await db.bodies.get("a1", "m2")).toBeNull();
  });

  it.each([
    { given: {}, stripped: "s", preview: "old" },
    { given: { bodyTextStripped: null }, stripped: null, preview: "old" },
    { given: { bodyTextStripped: "new s", preview: "new" }, stripped: "new s", preview: "new" },
    { given: { preview: null }, stripped: "s", preview: "old" },
  ])(
    "patches the stripped body and preview only when given: $given",
    async ({ given, stripped, preview }) => {
      await db.hydrateBodyAtomic({
        accountId: "a1",
        emailId: "m1",
        bodyText: "t",
        bodyHtml: "h",
        attachments: [],
        ...given,
      });
      expect(await db.emails.get("a1", "m1")).toMatchObject({ preview, attachmentCount: 0 });
      expect(await strippedText("m1")).toBe(stripped);
    },
  );

  it("writes a large batch in a few statements, each message its own, across accounts", async () => {
    await addAccount(db, "a2");
    const ids = Array.from({ length: 250 }, (_, i) => `b${i}`);
    await db.emails.insertMany(ids.map((id) => emailRow(id, { preview: "old", bodyTextStripped: "s" })));
    await db.emails.insertMany([emailRow("b0", { accountId: "a2", preview: "a2 old" })]);
    const sent = store.statementsFrom("");
    await db.hydrateBodiesAtomic([
      ...ids.map((emailId, i) => ({
        accountId: "a1",
        emailId,
        bodyText: `text ${emailId}`,
        bodyHtml: `<p>${emailId}</p>`,
        // The same id twice is one attachment; every other message gives a preview.
        attachments: [part(emailId, "p1"), part(emailId, "p1"), part(emailId, "p2")],
        ...(i % 2 === 0 ? { bodyTextStripped: `stripped ${emailId}`, preview: `new ${emailId}` } : {}),
      })),
      { accountId: "a2", emailId: "b0", bodyText: "other account", bodyHtml: "", attachments: [] },
      // Given again later in the batch: the last input wins.
      { accountId: "a1", emailId: "b1", bodyText: "again", bodyHtml: "", attachments: [part("b1", "p9")] },
    ]);
    // One message at a time this was five statements each (1,250 here).
    expect(sent().length).toBeLessThan(20);
    for (const [emailId, text, stripped, preview, parts] of [
      ["b0", "text b0", "stripped b0", "new b0", ["p1", "p2"]],
      ["b1", "again", "s", "old", ["p9"]],
      ["b248", "text b248", "stripped b248", "new b248", ["p1", "p2"]],
      ["b249", "text b249", "s", "old", ["p1", "p2"]],
    ] as const) {
      expect((await db.bodies.get("a1", emailId))?.bodyText).toBe(text);
      expect(await db.emails.get("a1", emailId)).toMatchObject({
        bodyHydrated: true,
        attachmentCount: parts.length,
        preview,
      });
      expect(await strippedText(emailId)).toBe(stripped);
      expect((await db.attachments.listForEmail("a1", emailId)).map((a) => a.id)).toEqual(parts);
    }
    expect(await db.bodies.get("a2", "b0")).toEqual({ bodyText: "other account", bodyHtml: "" });
    expect(await db.emails.get("a2", "b0")).toMatchObject({ bodyHydrated: true, preview: "a2 old" });
  });

  it("rolls back the whole batch and sends no events when a write fails", async () => {
    store.events.length = 0;
    const broken = { ...part("m1", "p1"), contentType: null as unknown as string };
    const failing = db.hydrateBodiesAtomic([
      { accountId: "a1", emailId: "m3", bodyText: "t", bodyHtml: "", attachments: [] },
      { accountId: "a1", emailId: "m1", bodyText: "t", bodyHtml: "", attachments: [broken] },
    ]);
    await expect(failing).rejects.toThrow(/NOT NULL/);
    expect(store.events).toEqual([]);
    expect(await db.bodies.get("a1", "m3")).toBeNull();
    expect(await db.emails.get("a1", "m3")).toMatchObject({ bodyHydrated: false });
  });
});

describe("the recent-move guard", () => {
  it("holds for 30 seconds, then forgets the move", () => {
    let now = 0;
    const guard = new RecentMoveGuard(() => now);
    guard.mark("a1", "m1");
    now = 29_999;
    expect([guard.isRecent("a1", "m1"), guard.isRecent("a2", "m1")]).toEqual([true, false]);
    now = 30_000;
    expect(guard.isRecent("a1", "m1")).toBe(false);
  });
});
