import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "../testing/mailStoreFixtures";
import type { MutationJournalRow } from "./mutationJournalRepo";
import type { RowSnapshot } from "./undoSnapshot";

let host: HostHarness;
let db: Database;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  await addAccount(db);
});

const entry = (id: string, link: Partial<MutationJournalRow>, createdAtMs = 1): MutationJournalRow => ({
  id,
  accountId: "a1",
  kind: "move",
  undoSnapshot: { rowSnapshots: [] },
  pendingActionId: null,
  outboxId: null,
  createdAtMs,
  ...link,
});

const undo = (rowSnapshots: RowSnapshot[]) =>
  db.driver.transaction((tx) => db.mutationJournal.applyUndoIn(tx, { rowSnapshots }));

describe("journal rows", () => {
  it("finds rows by link, and lists orphans and failed links oldest first", async () => {
    const action = await db.pendingActions.enqueue({ accountId: "a1", op: "move", payload: {} });
    const failed = await db.pendingActions.enqueue({ accountId: "a1", op: "move", payload: {} });
    const mail = await db.outbox.enqueue({ accountId: "a1", draft: {} });
    await db.pendingActions.markFailedHard(failed, "no");
    await db.mutationJournal.insert(entry("j-live", { pendingActionId: action }, 5));
    await db.mutationJournal.insert(entry("j-failed", { pendingActionId: failed }, 4));
    await db.mutationJournal.insert(entry("j-orphan-outbox", { outboxId: mail + 100 }, 3));
    await db.mutationJournal.insert(entry("j-orphan", { pendingActionId: action + 100 }, 2));
    await db.mutationJournal.insert(entry("j-mail", { outboxId: mail }, 1));
    expect((await db.mutationJournal.getByPendingActionId(action))?.id).toBe("j-live");
    expect((await db.mutationJournal.getByOutboxId(mail))?.id).toBe("j-mail");
    expect((await db.mutationJournal.listOrphans()).map((row) => row.id)).toEqual([
      "j-orphan",
      "j-orphan-outbox",
    ]);
    expect((await db.mutationJournal.listLinkedFailedHard()).map((row) => row.id)).toEqual(["j-failed"]);
    await db.mutationJournal.delete("j-live");
    expect(await db.mutationJournal.get("j-live")).toBeNull();
    expect(await db.mutationJournal.get("j-mail")).toEqual(entry("j-mail", { outboxId: mail }, 1));
  });

  it("rejects a row linked to both queues", async () => {
    await expect(db.mutationJournal.insert(entry("j", { pendingActionId: 1, outboxId: 1 }))).rejects.toThrow(
      /CHECK/,
    );
  });
});

describe("applying an undo", () => {
  beforeEach(async () => {
    await db.mailboxes.upsert(mailboxRow("inbox"));
    await db.emails.insertMany([emailRow("m1", { isRead: true, subject: "after" })]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox"]);
    await db.bodies.upsert("a1", "m1", "body", "");
  });

  const emailBefore: RowSnapshot = {
    table: "emails",
    primaryKey: { account_id: "a1", id: "m1" },
    before: { is_read: 0, subject: "before" },
  };

  it("restores an existing row in place, leaving its membership and body, and does so twice alike", async () => {
    for (let pass = 0; pass < 2; pass++) {
      await undo([emailBefore]);
      expect(await db.emails.get("a1", "m1")).toMatchObject({ isRead: false, subject: "before" });
      expect(await db.emailMailboxes.listMembership("a1", "m1")).toEqual(["inbox"]);
      expect(await db.bodies.get("a1", "m1")).not.toBeNull();
    }
  });

  it("deletes rows the change inserted, children first, and re-inserts a row it deleted", async () => {
    // The change moved m1 out of the inbox and inserted m2 filed there (parents captured first).
    await db.emails.insertMany([emailRow("m2")]);
    await db.emailMailboxes.setMemberships("a1", "m2", ["inbox"]);
    await db.emailMailboxes.setMemberships("a1", "m1", []);
    const snapshots: RowSnapshot[] = [
      { table: "emails", primaryKey: { account_id: "a1", id: "m2" }, before: null },
      {
        table: "email_mailboxes",
        primaryKey: { account_id: "a1", email_id: "m2", mailbox_id: "inbox" },
        before: null,
      },
      {
        table: "email_mailboxes",
        primaryKey: { account_id: "a1", email_id: "m1", mailbox_id: "inbox" },
        before: {},
      },
    ];
    for (let pass = 0; pass < 2; pass++) {
      await undo(snapshots);
      expect(await db.emails.get("a1", "m2")).toBeNull();
      expect(await db.emailMailboxes.listMembership("a1", "m1")).toEqual(["inbox"]);
    }
  });

  it("restores an attachment's blob reference with the counts moved once", async () => {
    for (const id of ["b1", "b2"]) await db.blobs.putInline(id, "image/png", new Uint8Array([1]));
    await db.attachments.setForEmail("a1", "m1", [
      {
        accountId: "a1",
        emailId: "m1",
        id: "p1",
        filename: "",
        contentType: "x",
        size: 1,
        inline: false,
        contentId: null,
        blobRef: "b2",
      },
    ]);
    await undo([
      {
        table: "attachments",
        primaryKey: { account_id: "a1", email_id: "m1", id: "p1" },
        before: { blob_ref: "b1" },
      },
    ]);
    const counts = await db.driver.query("SELECT id, ref_count FROM blobs ORDER BY id");
    expect(counts).toEqual([
      { id: "b1", ref_count: 1 },
      { id: "b2", ref_count: 0 },
    ]);
  });

  it.each<{ name: string; snapshot: RowSnapshot; error: string }>([
    {
      name: "a table with a semicolon and a space",
      snapshot: { table: "emails; DROP TABLE accounts", primaryKey: { id: "m1" }, before: null },
      error: 'MutationJournalRepo: refusing to quote identifier "emails; DROP TABLE accounts"',
    },
    {
      name: "a quoted column",
      snapshot: { table: "emails", primaryKey: { 'id" OR 1=1 --': "m1" }, before: null },
      error: "refusing to quote identifier",
    },
    {
      name: "a table the store does not have",
      snapshot: { table: "sqlite_master", primaryKey: { name: "x" }, before: null },
      error: 'unknown table "sqlite_master"',
    },
    {
      name: "a column the table does not have",
      snapshot: { table: "emails", primaryKey: { account_id: "a1", id: "m1" }, before: { nope: 1 } },
      error: 'unknown column "nope" of "emails"',
    },
  ])("refuses $name", async ({ snapshot, error }) => {
    await expect(undo([snapshot])).rejects.toThrow(error);
    expect(await db.emails.get("a1", "m1")).not.toBeNull();
  });
});
