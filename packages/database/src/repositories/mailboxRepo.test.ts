import { describe, expect, it } from "vitest";

import type { Database } from "../database";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openMailStoreBeforeEach,
  type TestMailStore,
} from "../testing/mailStoreFixtures";
import { ACCOUNT_WIDE } from "./syncStateRepo";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach((opened) => {
  store = opened;
  db = opened.db;
});

const count = async (table: string) =>
  (await db.driver.query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0]?.n;

describe("folders", () => {
  it("upserts every field but the key and keeps the walk cursor and backfill mark", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox", providerData: { uidValidity: 3 } }));
    await db.mailboxes.setFolderQueryState("a1", "inbox", "modseq-9", 40);
    await db.mailboxes.setBackfilledThroughAt("a1", "inbox", 500);
    const renamed = mailboxRow("inbox", {
      name: "Inbox",
      role: "inbox",
      unreadCount: 2,
      totalCount: 5,
      sortOrder: 1,
    });
    await db.mailboxes.upsert(renamed);
    expect(await db.mailboxes.get("a1", "inbox")).toEqual(renamed);
    expect(await db.mailboxes.getFolderQueryState("a1", "inbox")).toEqual({
      queryState: "modseq-9",
      total: 40,
    });
    expect(await db.mailboxes.getBackfilledThroughAt("a1", "inbox")).toBe(500);
  });

  it("orders folders with no sort order first, then by sort order and name; finds the first of a role", async () => {
    await addAccount(db, "a0");
    await db.mailboxes.upsertMany([
      mailboxRow("b", { sortOrder: 2, role: "archive" }),
      mailboxRow("c", { sortOrder: 1 }),
      mailboxRow("z"),
      mailboxRow("a", { sortOrder: 2, role: "archive" }),
      mailboxRow("x", { accountId: "a0" }),
    ]);
    expect((await db.mailboxes.listForAccount("a1")).map((m) => m.id)).toEqual(["z", "c", "a", "b"]);
    expect((await db.mailboxes.listAll()).map((m) => m.id)).toEqual(["x", "z", "c", "a", "b"]);
    expect((await db.mailboxes.findByRole("a1", "archive"))?.id).toBe("a");
    expect(await db.mailboxes.findByRole("a1", "trash")).toBeNull();
  });

  it("recomputes counts from membership: three members, one unread", async () => {
    await db.mailboxes.upsertMany([
      mailboxRow("inbox", { unreadCount: 9, totalCount: 9 }),
      mailboxRow("trash"),
    ]);
    await db.emails.insertMany([
      emailRow("m1", { isRead: true }),
      emailRow("m2"),
      emailRow("m3", { isRead: true }),
    ]);
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ["m1", "m2", "m3"].map((emailId) => ({ emailId, mailboxIds: ["inbox"] })),
    );
    store.events.length = 0;
    await db.mailboxes.recomputeCounts("a1", ["inbox"]);
    expect(await db.mailboxes.get("a1", "inbox")).toMatchObject({ totalCount: 3, unreadCount: 1 });
    expect(store.events).toEqual([{ kind: "mailboxes", accountId: "a1", ids: ["inbox"] }]);
    await db.emailMailboxes.setMemberships("a1", "m2", ["trash"]);
    await db.mailboxes.recomputeAllCountsForAccount("a1");
    expect(await db.mailboxes.listForAccount("a1")).toMatchObject([
      { id: "inbox", totalCount: 2, unreadCount: 0 },
      { id: "trash", totalCount: 1, unreadCount: 1 },
    ]);
  });

  it.each([
    { keep: [], folders: [], members: 0 },
    { keep: ["inbox"], folders: ["inbox"], members: 1 },
  ])("deleteMissing keeping $keep leaves $folders and no email goes", async ({ keep, folders, members }) => {
    await addAccount(db, "a2");
    await db.mailboxes.upsertMany([
      mailboxRow("inbox"),
      mailboxRow("old"),
      mailboxRow("inbox", { accountId: "a2" }),
    ]);
    await db.emails.insertMany([emailRow("m1")]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox", "old"]);
    await db.folderIdIndex.upsertPage("a1", "old", [{ emailId: "p", sortReceivedAt: 1 }], 1);
    store.events.length = 0;
    await db.mailboxes.deleteMissing("a1", keep);
    expect((await db.mailboxes.listForAccount("a1")).map((m) => m.id)).toEqual(folders);
    expect(await db.emailMailboxes.listMembership("a1", "m1")).toHaveLength(members);
    expect(await db.folderIdIndex.count("a1", "old")).toBe(0);
    expect(await db.emails.countForAccount("a1")).toBe(1);
    expect(await db.mailboxes.get("a2", "inbox")).not.toBeNull();
    expect(store.events.map((e) => e.kind)).toEqual(["mailboxes", "email_mailboxes"]);

    store.events.length = 0;
    await db.mailboxes.deleteMissing("a1", keep);
    expect(store.events).toEqual([]);
  });

  it("clears an account's folders with their membership and index rows", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox"));
    await db.emails.insertMany([emailRow("m1")]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox"]);
    store.events.length = 0;
    await db.mailboxes.clearForAccount("a1");
    expect([
      await count("mailboxes"),
      await count("email_mailboxes"),
      await count("folder_id_index"),
    ]).toEqual([0, 0, 0]);
    expect(store.events).toEqual([
      { kind: "mailboxes", accountId: "a1", ids: ["inbox"], deletedIds: ["inbox"] },
      { kind: "email_mailboxes", accountId: "a1" },
    ]);
  });

  it("clears a walk cursor, and answers nulls for a folder never walked or not stored", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox"));
    expect(await db.mailboxes.getFolderQueryState("a1", "inbox")).toEqual({ queryState: null, total: null });
    await db.mailboxes.setFolderQueryState("a1", "inbox", "s", 1);
    await db.mailboxes.clearFolderQueryState("a1", "inbox");
    expect(await db.mailboxes.getFolderQueryState("a1", "inbox")).toEqual({ queryState: null, total: null });
    expect(await db.mailboxes.getFolderQueryState("a1", "nope")).toEqual({ queryState: null, total: null });
  });

  it.each([
    { first: 500, then: 1000, stored: 500 },
    { first: 500, then: 200, stored: 200 },
  ])("backfill mark $first then $then stores $stored", async ({ first, then, stored }) => {
    await db.mailboxes.upsert(mailboxRow("inbox"));
    expect(await db.mailboxes.getBackfilledThroughAt("a1", "inbox")).toBeNull();
    await db.mailboxes.setBackfilledThroughAt("a1", "inbox", first);
    await db.mailboxes.setBackfilledThroughAt("a1", "inbox", then);
    expect(await db.mailboxes.getBackfilledThroughAt("a1", "inbox")).toBe(stored);
  });
});

describe("sync state", () => {
  it("upserts, reads and clears a cursor, announcing each write", async () => {
    await db.syncState.upsert("a1", ACCOUNT_WIDE, "state-1", 10);
    await db.syncState.upsert("a1", ACCOUNT_WIDE, "state-2", 20);
    expect(await db.syncState.get("a1", ACCOUNT_WIDE)).toEqual({
      accountId: "a1",
      mailboxId: "__account__",
      cursor: "state-2",
      lastSyncedAt: 20,
    });
    await db.syncState.clearForMailbox("a1", ACCOUNT_WIDE);
    expect(await db.syncState.get("a1", ACCOUNT_WIDE)).toBeNull();
    expect(store.events).toEqual(
      Array.from({ length: 3 }, () => ({ kind: "sync_state", accountId: "a1", mailboxId: "__account__" })),
    );
  });
});
