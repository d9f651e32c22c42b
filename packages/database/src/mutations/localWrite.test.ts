import { describe, expect, it } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import {
  runArchiveEmail,
  runMarkRead,
  runMarkReadBulk,
  runModifyLabels,
  runMoveEmail,
  runPermanentlyDeleteEmail,
  runSetStarred,
  runTrashEmail,
} from "@corvanta/core/sync/mutations/entryPoints";
import { MarkReadMutation } from "@corvanta/core/sync/mutations/flagMutations";
import type { MarkReadIntent } from "@corvanta/core/sync/mutations/intents";
import type { Mutation, RunResult } from "@corvanta/core/sync/mutations/mutation";
import type { MutationTx } from "@corvanta/core/sync/mutations/mutationStore";

import { mailboxRow } from "../testing/mailStoreFixtures";
import {
  type MutationTestBed,
  emailRow,
  openMutationTestBedBeforeEach,
  seedMailbox,
} from "../testing/mutationTestBed";

let bed: MutationTestBed;

openMutationTestBedBeforeEach((opened) => {
  bed = opened;
});

const seedThree = () =>
  seedMailbox(
    bed.db,
    [
      emailRow("m1", { receivedAt: 3_000 }),
      emailRow("m2", { receivedAt: 2_000, isRead: true }),
      emailRow("m3", { receivedAt: 1_000, snoozedUntil: 9_999_999_999_999 }),
    ],
    { m1: ["inbox", "work"], m2: ["inbox"], m3: ["inbox"] },
  );

async function counts() {
  const rows = await bed.db.driver.query<{ id: string; unread_count: number; total_count: number }>(
    "SELECT id, unread_count, total_count FROM mailboxes ORDER BY id",
  );
  return Object.fromEntries(rows.map((row) => [row.id, [row.unread_count, row.total_count]]));
}

// Seeded as the server reported them: archive 3/500, inbox 40/120, trash 0/7, work 5/9 (unread/total).
describe("folder counts move by the change, not by a recount of the stored window", () => {
  it.each<{ change: string; run: () => Promise<unknown>; expected: Record<string, number[]> }>([
    {
      change: "reading an unread message",
      run: () => runMarkRead({ accountId: "a1", emailId: "m1", isRead: true }),
      expected: { archive: [3, 500], inbox: [39, 120], trash: [0, 7], work: [4, 9] },
    },
    {
      change: "reading a snoozed unread message",
      run: () => runMarkRead({ accountId: "a1", emailId: "m3", isRead: true }),
      expected: { archive: [3, 500], inbox: [40, 120], trash: [0, 7], work: [5, 9] },
    },
    {
      change: "marking everything unread",
      run: () => runMarkReadBulk({ accountId: "a1", emailIds: ["m1", "m2", "m3", "missing"], isRead: false }),
      expected: { archive: [3, 500], inbox: [41, 120], trash: [0, 7], work: [5, 9] },
    },
    {
      change: "moving an unread message out of two folders",
      run: () =>
        runMoveEmail({
          accountId: "a1",
          emailId: "m1",
          fromMailboxIds: ["inbox", "work"],
          toMailboxId: "archive",
        }),
      expected: { archive: [4, 501], inbox: [39, 119], trash: [0, 7], work: [4, 8] },
    },
    {
      change: "archiving a read message",
      run: () =>
        runArchiveEmail({
          accountId: "a1",
          emailId: "m2",
          fromMailboxIds: ["inbox"],
          toArchiveMailboxId: "archive",
        }),
      expected: { archive: [3, 501], inbox: [40, 119], trash: [0, 7], work: [5, 9] },
    },
    {
      change: "deleting an unread message",
      run: () => runPermanentlyDeleteEmail({ accountId: "a1", emailId: "m1" }),
      expected: { archive: [3, 500], inbox: [39, 119], trash: [0, 7], work: [4, 8] },
    },
    {
      change: "labelling a message already labelled",
      run: () =>
        runModifyLabels({
          accountId: "a1",
          emailIds: ["m1", "m2"],
          addMailboxIds: ["work"],
          removeMailboxIds: [],
        }),
      expected: { archive: [3, 500], inbox: [40, 120], trash: [0, 7], work: [5, 10] },
    },
  ])("$change", async ({ run, expected }) => {
    await seedThree();
    await run();
    expect(await counts()).toEqual(expected);
  });
});

describe("a change that cannot be applied", () => {
  it.each<{ change: string; run: () => Promise<RunResult | null>; message: string }>([
    {
      change: "mark read",
      run: () => runMarkRead({ accountId: "a1", emailId: "ghost", isRead: true }),
      message: "MarkReadMutation",
    },
    {
      change: "star",
      run: () => runSetStarred({ accountId: "a1", emailId: "ghost", isStarred: true }),
      message: "SetStarredMutation",
    },
    {
      change: "move",
      run: () =>
        runMoveEmail({
          accountId: "a1",
          emailId: "ghost",
          fromMailboxIds: ["inbox"],
          toMailboxId: "archive",
        }),
      message: "MoveEmailMutation",
    },
    {
      change: "delete",
      run: () => runPermanentlyDeleteEmail({ accountId: "a1", emailId: "ghost" }),
      message: "PermanentlyDeleteMutation",
    },
    {
      change: "label",
      run: () =>
        runModifyLabels({
          accountId: "a1",
          emailIds: ["m1", "ghost"],
          addMailboxIds: ["work"],
          removeMailboxIds: [],
        }),
      message: "ModifyLabelsMutation",
    },
  ])("a $change of a missing message writes nothing and refetches the cache", async ({ run, message }) => {
    await seedThree();
    const before = await bed.dump();
    bed.qc.setQueryData(["db", "emails", "a1", "m1"], { id: "m1", isRead: false });
    await expect(run()).rejects.toThrow(`${message}: email ghost not found for account a1`);
    expect(await bed.dump()).toEqual(before);
    expect(await bed.db.driver.query("SELECT id FROM pending_actions")).toEqual([]);
    expect(bed.qc.getQueryState(["db", "emails", "a1", "m1"])?.isInvalidated).toBe(true);
  });

  it.each([{ accountId: "" }, { accountId: 7 }, {}])(
    "an intent without an account (%o) is refused",
    async (fields) => {
      const intent = { emailId: "m1", isRead: true, ...fields } as unknown as Parameters<
        typeof runMarkRead
      >[0];
      await expect(bed.runner.run(MarkReadMutation, intent)).rejects.toThrow(
        "MutationRunner: intent must carry a non-empty `accountId` string",
      );
    },
  );

  it("trash of a message already in the trash deletes it where the provider can purge, and does nothing where it cannot", async () => {
    await seedMailbox(bed.db, [emailRow("m1")], { m1: ["trash"] });
    const intent = { accountId: "a1", emailId: "m1", fromMailboxIds: ["trash"], trashMailboxId: "trash" };
    const before = await bed.dump();
    expect(await runTrashEmail({ ...intent, provider: "google" })).toBeNull();
    expect(await bed.dump()).toEqual(before);
    await runTrashEmail({ ...intent, provider: "imap" });
    expect(await bed.db.driver.query("SELECT op FROM pending_actions")).toEqual([{ op: "permanent_delete" }]);
    expect(await bed.db.emails.get("a1", "m1")).toBeNull();
  });
});

describe("a bulk change", () => {
  it("marks 200 messages unread with one queue row and one journal row, and undoes all of them", async () => {
    const ids = Array.from({ length: 200 }, (_, n) => `b${n}`);
    await seedMailbox(
      bed.db,
      ids.map((id, n) => emailRow(id, { isRead: true, receivedAt: n })),
      Object.fromEntries(ids.map((id) => [id, ["inbox"]])),
    );
    const before = await bed.dump();
    await runMarkReadBulk({ accountId: "a1", emailIds: ids, isRead: false });
    expect(await counts()).toMatchObject({ inbox: [240, 120] });
    expect(await bed.db.driver.query("SELECT op FROM pending_actions")).toHaveLength(1);
    expect(await bed.db.driver.query("SELECT id FROM mutation_journal")).toHaveLength(1);

    bed.adapter.scriptAlways("markAsUnread", { error: new AdapterError("permanent", "refused") });
    await bed.queue.start();
    await bed.settle();
    expect(await bed.dump()).toEqual(before);
  });
});

describe("the undo entry of a read change", () => {
  const heldRows = async () =>
    (await bed.db.driver.query<{ n: number }>("SELECT COUNT(*) AS n FROM mutation_journal_read_flags"))[0]?.n;
  /** The one journal row's undo entry, as the journal reads it back. */
  const undoEntry = async () => {
    const [row] = await bed.db.driver.query<{ id: string }>("SELECT id FROM mutation_journal");
    return (await bed.db.mutationJournal.get(row?.id ?? ""))?.undoSnapshot;
  };

  it("holds each message's flag and latch until its journal row goes, and its undo keeps what a sync wrote meanwhile", async () => {
    // IMAP message ids join the folder and the UID with a NUL.
    const [first, second] = ["INBOX\u00007", "INBOX\u00009"];
    await seedMailbox(
      bed.db,
      [emailRow(first, { receivedAt: 2_000 }), emailRow(second, { receivedAt: 1_000, isRead: true })],
      { [first]: ["inbox"], [second]: ["inbox", "work"] },
    );
    const synced = "SELECT preview, body_hydrated FROM emails WHERE id = ?";
    const [stored] = await bed.db.driver.query<{ preview: string; body_hydrated: number }>(synced, [second]);
    const before = await bed.dump();
    await runMarkReadBulk({ accountId: "a1", emailIds: [second, "ghost", first], isRead: true });
    const held = (id: string, isRead: number) => ({
      table: "emails",
      primaryKey: { account_id: "a1", id },
      before: { is_read: isRead, local_intent_id: null },
    });
    expect(await undoEntry()).toEqual({ rowSnapshots: [held(second, 1), held(first, 0)] });
    expect(await heldRows()).toBe(2);

    // A sync rewrites other columns of a message while the change waits.
    await bed.db.driver.exec("UPDATE emails SET preview = 'fetched later', body_hydrated = 1 WHERE id = ?", [
      second,
    ]);
    bed.adapter.scriptAlways("markAsRead", { error: new AdapterError("permanent", "refused") });
    await bed.queue.start();
    await bed.settle();
    expect(await bed.db.driver.query(synced, [second])).toEqual([
      { preview: "fetched later", body_hydrated: 1 },
    ]);
    expect(await bed.db.driver.query("SELECT id FROM mutation_journal")).toEqual([]);
    expect(await heldRows()).toBe(0);
    // Everything else is back as it was.
    await bed.db.driver.exec("UPDATE emails SET preview = ?, body_hydrated = ? WHERE id = ?", [
      stored?.preview ?? "",
      stored?.body_hydrated ?? 0,
      second,
    ]);
    expect(await bed.dump()).toEqual(before);
  });

  it("lists a change's own rows before the rows it held", async () => {
    await seedThree();
    const membership = {
      table: "email_mailboxes",
      primaryKey: { account_id: "a1", email_id: "m1", mailbox_id: "work" },
      before: null,
    };
    const mixed: Mutation<MarkReadIntent> = {
      ...MarkReadMutation,
      async applyLocal(intent, tx, ctx) {
        await ctx.db.mutationJournal.holdReadFlagsIn(tx, ctx.journalId, "a1", ["m2", "m1"]);
        return { rowSnapshots: [membership], rowsHeldInStore: true };
      },
    };
    await bed.runner.run(mixed, { accountId: "a1", emailId: "m1", isRead: true });
    const rows = (await undoEntry())?.rowSnapshots ?? [];
    expect(rows.map((row) => row.primaryKey)).toEqual([
      membership.primaryKey,
      { account_id: "a1", id: "m2" },
      { account_id: "a1", id: "m1" },
    ]);
  });

  it("holds nothing once a change that held rows has failed", async () => {
    await seedThree();
    const failing: Mutation<MarkReadIntent> = {
      ...MarkReadMutation,
      enqueueRemote: () => Promise.reject(new Error("queue refused")),
    };
    await expect(bed.runner.run(failing, { accountId: "a1", emailId: "m1", isRead: true })).rejects.toThrow(
      "queue refused",
    );
    expect(await heldRows()).toBe(0);
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    expect((await undoEntry())?.rowSnapshots).toHaveLength(1);
    expect(await heldRows()).toBe(1);
  });
});

describe("a bulk change larger than one statement's slice of ids", () => {
  it("flips, latches and counts every message once, keeps the given order in its undo, and undoes all of them", async () => {
    // 900 stored messages (more than two slices), every third already unread, listed twice and beside missing ids.
    const ids = Array.from({ length: 900 }, (_, n) => `s${n}`);
    await seedMailbox(
      bed.db,
      ids.map((id, n) => emailRow(id, { isRead: n % 3 !== 0, receivedAt: n })),
      Object.fromEntries(ids.map((id, n) => [id, n % 2 === 0 ? ["inbox", "work"] : ["inbox"]])),
    );
    const before = await bed.dump();
    const listed = [...ids.slice(450), "gone-1", ...ids.slice(0, 450), ...ids.slice(100, 200), "gone-2"];
    const result = await runMarkReadBulk({ accountId: "a1", emailIds: listed, isRead: false });

    // 600 were read: inbox gains 600 unread; work holds the even ones, 300 of which were read.
    expect(await counts()).toMatchObject({ inbox: [640, 120], work: [305, 9] });
    const rows = await bed.db.driver.query<{ n: number }>(
      "SELECT COUNT(*) AS n FROM emails WHERE is_read = 0 AND local_intent_id = ?",
      [result?.journalId ?? ""],
    );
    expect(rows).toEqual([{ n: 900 }]);
    const journal = await bed.db.mutationJournal.get(result?.journalId ?? "");
    const snapshotIds = (journal?.undoSnapshot.rowSnapshots ?? []).map((row) => row.primaryKey.id);
    expect(snapshotIds).toEqual([...ids.slice(450), ...ids.slice(0, 450)]);

    bed.adapter.scriptAlways("markAsUnread", { error: new AdapterError("permanent", "refused") });
    await bed.queue.start();
    await bed.settle();
    expect(await bed.dump()).toEqual(before);
  });
});

describe("a change whose own write fails", () => {
  // A change whose writes are sent without waiting for each answer still fails
  // as a whole: the failure surfaces before the COMMIT and nothing stays.
  it.each<{ where: string; remote: (tx: MutationTx) => Promise<{ kind: "outbox"; id: number }> }>([
    {
      where: "followed by a read",
      remote: async (tx) => {
        await tx.query("SELECT id FROM emails WHERE id = 'm1'");
        return { kind: "outbox", id: 1 };
      },
    },
    {
      where: "with nothing read after it",
      remote: () => Promise.resolve({ kind: "outbox", id: 1 }),
    },
  ])("$where rolls back the whole change", async ({ remote }) => {
    await seedThree();
    const before = await bed.dump();
    const failing: Mutation<MarkReadIntent> = {
      kind: "mark_read",
      describe: () => "failing",
      predictCache: () => undefined,
      async applyLocal(_intent, tx) {
        await tx.exec("UPDATE emails SET is_read = 1 WHERE id = 'm1'");
        await tx.exec("UPDATE mailboxes SET unread_count = 0");
        await tx.exec("UPDATE emails SET no_such_column = 1 WHERE id = 'm1'");
        return { rowSnapshots: [] };
      },
      enqueueRemote: (_intent, tx) => remote(tx),
    };
    await expect(bed.runner.run(failing, { accountId: "a1", emailId: "m1", isRead: true })).rejects.toThrow(
      "no such column",
    );
    expect(await bed.dump()).toEqual(before);
  });
});

describe("permanent delete", () => {
  it("leaves a tombstone so a sync that still lists the message does not bring it back", async () => {
    await seedThree();
    await runPermanentlyDeleteEmail({ accountId: "a1", emailId: "m1" });
    await bed.db.commitEnvelopes("a1", "inbox", [emailRow("m1", { receivedAt: 3_000 })], [["inbox"]]);
    expect(await bed.db.emails.get("a1", "m1")).toBeNull();
  });
});

describe("label edits on a provider whose labels are folders", () => {
  it("rewrites the message's categories as the sorted paths of its folders without a role", async () => {
    await bed.db.driver.exec("UPDATE accounts SET provider = 'jmap' WHERE id = 'a1'");
    await seedThree();
    await bed.db.mailboxes.upsertMany([
      mailboxRow("work", { name: "Work", unreadCount: 5, totalCount: 9 }),
      mailboxRow("q1", { name: "Q1", parentId: "work" }),
      mailboxRow("alpha", { name: "Alpha" }),
    ]);
    await runModifyLabels({
      accountId: "a1",
      emailIds: ["m1"],
      addMailboxIds: ["q1", "alpha"],
      removeMailboxIds: ["work"],
    });
    expect((await bed.db.emails.get("a1", "m1"))?.categories).toEqual(["Alpha", "Work/Q1"]);
    expect(await bed.db.emailMailboxes.listMembership("a1", "m1")).toEqual(["alpha", "inbox", "q1"]);
  });
});
