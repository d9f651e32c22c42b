import { beforeEach, describe, expect, it } from "vitest";

import type { Database } from "../database";
import {
  emailRow,
  mailboxRow,
  openMailStoreBeforeEach,
  type TestMailStore,
} from "../testing/mailStoreFixtures";
import { writeTransaction } from "./storeTx";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach(async (opened) => {
  store = opened;
  db = opened.db;
  await db.mailboxes.upsertMany(["inbox", "archive", "trash"].map((id) => mailboxRow(id)));
});

const membership = (id: string) => db.emailMailboxes.listMembership("a1", id);
const index = (mailboxId: string) =>
  db.folderIdIndex
    .listPage("a1", mailboxId, { limit: 100, offset: 0 })
    .then((rows) => rows.map((r) => r.emailId));

describe("membership replacement", () => {
  it("stores a folder listed twice once, and mirrors membership into the index with the received time", async () => {
    await db.emails.insertMany([emailRow("m1", { receivedAt: 77 })]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox", "inbox", "archive"]);
    expect(await membership("m1")).toEqual(["archive", "inbox"]);
    const [row] = await db.folderIdIndex.listPage("a1", "inbox", { limit: 1, offset: 0 });
    expect(row).toMatchObject({ emailId: "m1", sortReceivedAt: 77 });

    await db.emailMailboxes.setMemberships("a1", "m1", ["trash"]);
    expect([await index("inbox"), await index("archive"), await index("trash")]).toEqual([[], [], ["m1"]]);
    await db.emailMailboxes.setMemberships("a1", "m1", []);
    expect([await membership("m1"), await index("trash")]).toEqual([[], []]);
  });

  it("replaces 120 messages' membership of two folders each with 3 deletes and 5 inserts", async () => {
    const ids = Array.from({ length: 120 }, (_, i) => `m${i}`);
    await db.emails.insertMany(ids.map((id) => emailRow(id)));
    const deletes = store.statementsFrom("DELETE FROM email_mailboxes");
    const inserts = store.statementsFrom("INSERT OR IGNORE INTO email_mailboxes");
    store.events.length = 0;
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ids.map((emailId) => ({ emailId, mailboxIds: ["inbox", "archive"] })),
    );
    expect([deletes().length, inserts().length]).toEqual([3, 5]);
    expect(await db.folderIdIndex.count("a1", "archive")).toBe(120);
    expect(store.events).toEqual([{ kind: "email_mailboxes", accountId: "a1", ids }]);
  });

  it("fails on the foreign key for a message that is not stored, and rolls back the whole batch", async () => {
    await db.emails.insertMany([emailRow("m1")]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox"]);
    const failing = db.emailMailboxes.setMembershipsBatch("a1", [
      { emailId: "m1", mailboxIds: ["trash"] },
      { emailId: "missing", mailboxIds: ["trash"] },
    ]);
    await expect(failing).rejects.toThrow(/FOREIGN KEY/);
    expect([await membership("m1"), await index("inbox")]).toEqual([["inbox"], ["m1"]]);
  });
});

describe("the folder-id index", () => {
  it("upserts pages, applies deltas, lists placeholders and clears a folder", async () => {
    await db.emails.insertMany([emailRow("stored", { receivedAt: 30 })]);
    await db.folderIdIndex.upsertPage(
      "a1",
      "inbox",
      [
        { emailId: "stored", sortReceivedAt: 30 },
        { emailId: "p1", sortReceivedAt: 20 },
        { emailId: "p2", sortReceivedAt: 10 },
      ],
      1,
    );
    await db.folderIdIndex.applyDelta("a1", "inbox", [{ emailId: "p1", sortReceivedAt: 25 }], ["p2"], 2);
    expect(await db.folderIdIndex.listPage("a1", "inbox", { limit: 5, offset: 1 })).toEqual([
      { emailId: "p1", sortReceivedAt: 25, observedAt: 2 },
    ]);
    await db.folderIdIndex.upsertPage("a1", "inbox", [{ emailId: "p3", sortReceivedAt: 5 }], 3);
    const missing = (windowEnd?: number) =>
      db.folderIdIndex
        .listMissingEnvelopes("a1", "inbox", { limit: 10, ...(windowEnd === undefined ? {} : { windowEnd }) })
        .then((rows) => rows.map((r) => r.emailId));
    expect([await missing(), await missing(20)]).toEqual([["p1", "p3"], ["p3"]]);
    expect(await db.folderIdIndex.listMissingEnvelopesForIds("a1", ["stored", "p1", "zz"])).toEqual([
      "p1",
      "zz",
    ]);
    await db.folderIdIndex.clearForMailbox("a1", "inbox");
    expect(await db.folderIdIndex.countForMailbox("a1", "inbox")).toBe(0);
  });

  it("writes 400 index rows with statements of at most 150 rows", async () => {
    const sent = store.statementsFrom("INSERT INTO folder_id_index");
    await db.folderIdIndex.upsertPage(
      "a1",
      "inbox",
      Array.from({ length: 400 }, (_, i) => ({ emailId: `p${i}`, sortReceivedAt: i })),
      1,
    );
    expect(sent().map((sql) => sql.split("), (").length)).toEqual([150, 150, 100]);
    expect(await db.folderIdIndex.count("a1", "inbox")).toBe(400);
  });

  it("mirrors optimistic moves and re-derives a message's rows after an undo", async () => {
    await db.emails.insertMany([emailRow("m1", { receivedAt: 9 })]);
    await db.emailMailboxes.setMemberships("a1", "m1", ["inbox"]);
    await writeTransaction(db, async (tx) => {
      await db.folderIdIndex.removeMembershipIn(tx, "a1", "m1", "inbox");
      await db.folderIdIndex.addMembershipIn(tx, "a1", "m1", "trash", 5);
      await db.folderIdIndex.addMembershipIn(tx, "a1", "not-stored", "trash", 5);
    });
    expect([await index("inbox"), await index("trash")]).toEqual([[], ["m1"]]);
    await writeTransaction(db, (tx) => db.folderIdIndex.remirrorForEmailIn(tx, "a1", "m1", 6));
    expect([await index("inbox"), await index("trash")]).toEqual([["m1"], []]);
  });

  it("seeds the index from membership only while it is empty", async () => {
    await db.emails.insertMany([emailRow("m1"), emailRow("m2")]);
    await db.driver.exec(
      "INSERT INTO email_mailboxes (account_id, email_id, mailbox_id) VALUES ('a1', 'm1', 'inbox'), ('a1', 'm2', 'inbox'), ('a1', 'm2', 'trash')",
    );
    expect(await db.folderIdIndex.bulkCopyFromEmailMailboxesIfEmpty(1)).toBe(3);
    expect(await db.folderIdIndex.bulkCopyFromEmailMailboxesIfEmpty(1)).toBe(0);
    expect(await db.folderIdIndex.bulkCopyFromEmailMailboxes(1)).toBe(0);
  });
});

describe("reconciling membership with the index", () => {
  beforeEach(async () => {
    await db.emails.insertMany(["gone", "latched", "guarded", "kept"].map((id) => emailRow(id)));
    await db.emailMailboxes.setMembershipsBatch(
      "a1",
      ["gone", "latched", "guarded", "kept"].map((emailId) => ({
        emailId,
        mailboxIds: ["inbox", "archive"],
      })),
    );
    await writeTransaction(db, (tx) => db.emails.setLocalIntentIn(tx, "a1", "latched", "j"));
    // After a complete walk the server lists only "kept" in the inbox.
    await db.folderIdIndex.clearForMailbox("a1", "inbox");
    await db.folderIdIndex.upsertPage("a1", "inbox", [{ emailId: "kept", sortReceivedAt: 1 }], 2);
  });

  it("prunes members the walk no longer lists, except latched or guarded ones, from this folder only", async () => {
    const notInIndex = await db.folderIdIndex.listMembershipIdsNotInIndex("a1", "inbox");
    expect(notInIndex).toEqual(["gone", "guarded", "latched"]);
    store.events.length = 0;
    const removed = await db.folderIdIndex.pruneMembershipForRemovedIds(
      "a1",
      "inbox",
      notInIndex,
      (id) => id === "guarded",
    );
    expect(removed).toBe(1);
    expect(await Promise.all(["gone", "latched", "guarded"].map(membership))).toEqual([
      ["archive"],
      ["archive", "inbox"],
      ["archive", "inbox"],
    ]);
    expect(store.events).toEqual([{ kind: "email_mailboxes", accountId: "a1", mailboxId: "inbox" }]);
    expect(await db.folderIdIndex.pruneMembershipForRemovedIds("a1", "inbox", ["latched"], () => false)).toBe(
      0,
    );
  });

  it("files indexed messages that are filed nowhere, and never adds a second folder", async () => {
    await db.emails.insertMany([emailRow("unfiled"), emailRow("in-trash")]);
    await db.emailMailboxes.setMemberships("a1", "in-trash", ["trash"]);
    await db.folderIdIndex.upsertPage(
      "a1",
      "inbox",
      [
        { emailId: "unfiled", sortReceivedAt: 1 },
        { emailId: "in-trash", sortReceivedAt: 1 },
        { emailId: "not-stored", sortReceivedAt: 1 },
      ],
      3,
    );
    expect(await db.folderIdIndex.reconcileMembershipForMailbox("a1", "inbox")).toBe(1);
    expect([await membership("unfiled"), await membership("in-trash")]).toEqual([["inbox"], ["trash"]]);
    expect(await db.folderIdIndex.reconcileMembershipForMailbox("a1", "inbox")).toBe(0);

    await db.emailMailboxes.setMemberships("a1", "unfiled", []);
    expect(await db.folderIdIndex.reconcileMembershipForIds("a1", ["unfiled", "in-trash"])).toBe(0);
    await db.folderIdIndex.upsertPage("a1", "archive", [{ emailId: "unfiled", sortReceivedAt: 1 }], 4);
    expect(await db.folderIdIndex.reconcileMembershipForIds("a1", ["unfiled", "in-trash"])).toBe(1);
    expect(await membership("unfiled")).toEqual(["archive"]);
  });
});
