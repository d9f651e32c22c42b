import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { Janitor, type JanitorDeps, type JanitorStore } from "@corvanta/core/sync/blobs/janitor";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "../testing/mailStoreFixtures";

// The clean-up deletes a batch per transaction; whatever the batch size, and
// however often a sweep is cut short, it must end with the rows one
// transaction over the whole surplus leaves.

let host: HostHarness;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());

const CEILING = 60;
const BASE = 1_700_000_000_000;
const ONE_SHOT = Number.MAX_SAFE_INTEGER;
const STORED = 200 + 100 + 40;

/**
 * Three accounts: a1 past its inbox and archive windows and the ceiling, a2
 * (the same message ids, as IMAP's repeat across accounts) past the ceiling
 * only, a3 under both. Times repeat in threes, so batches end inside a run of
 * equal times; kept, snoozed and queued messages are spread among the oldest.
 */
async function seed(db: Database): Promise<void> {
  for (const [accountId, window, count] of [
    ["a1", 60, 200],
    ["a2", 1000, 100],
    ["a3", 1000, 40],
  ] as const) {
    await addAccount(db, accountId);
    await db.driver.exec(`UPDATE accounts SET settings_json = ? WHERE id = ?`, [
      JSON.stringify({ windowSize: window }),
      accountId,
    ]);
    await db.mailboxes.upsertMany([
      mailboxRow("inbox", { accountId, role: "inbox" }),
      mailboxRow("archive", { accountId, role: "archive" }),
      mailboxRow("label", { accountId }),
    ]);
    const rows = Array.from({ length: count }, (_, n) =>
      emailRow(`m${n}`, {
        accountId,
        threadId: `t${Math.floor(n / 4)}`,
        receivedAt: BASE + Math.floor(n / 3) * 1000,
        isStarred: n % 23 === 5,
        pinned: n % 29 === 3,
        replyLater: n % 31 === 7,
        snoozedUntil: n % 37 === 4 ? BASE + 1e9 : null,
      }),
    );
    await db.emails.insertMany(rows);
    await db.emailMailboxes.setMembershipsBatch(
      accountId,
      rows.map((row, n) => ({
        emailId: row.id,
        mailboxIds: n % 4 === 0 ? ["archive"] : n % 4 === 1 ? ["inbox", "label"] : ["inbox"],
      })),
    );
    for (const row of rows.filter((_, n) => n % 2 === 0))
      await db.bodies.upsert(accountId, row.id, "text", "");
    await db.driver.exec(
      `INSERT INTO attachments (account_id, email_id, id, content_type) SELECT account_id, id, 'a', 'text/plain'
       FROM emails WHERE account_id = ? AND received_at % 2000 = 0`,
      [accountId],
    );
    await db.pendingActions.enqueue({
      accountId,
      op: "archive",
      payload: { emailIds: ["m2", "m9", "m10", "m33"] },
    });
    const failed = await db.pendingActions.enqueue({
      accountId,
      op: "archive",
      payload: { emailIds: ["m6"] },
    });
    await db.pendingActions.markFailedHard(failed, "refused");
  }
  await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
}

async function dump(db: Database): Promise<Record<string, unknown[]>> {
  const tables: [string, string][] = [
    ["emails", "account_id, id"],
    ["email_mailboxes", "account_id, email_id, mailbox_id"],
    ["email_bodies", "account_id, email_id"],
    ["attachments", "account_id, email_id, id"],
    ["folder_id_index", "account_id, mailbox_id, email_id"],
  ];
  const out: Record<string, unknown[]> = {};
  for (const [table, columns] of tables) {
    out[table] = await db.driver.query(`SELECT ${columns} FROM ${table} ORDER BY ${columns}`);
  }
  return out;
}

function janitor(db: JanitorStore, deps: Partial<JanitorDeps> = {}) {
  return new Janitor({
    db,
    blobStore: { delete: async () => undefined },
    sizeCapBytes: Number.MAX_SAFE_INTEGER,
    perAccountMessageCap: CEILING,
    betweenBatches: async () => undefined,
    ...deps,
  });
}

/** The store as one delete transaction per folder and per account leaves it. */
async function oneShotResult(): Promise<{ tables: Record<string, unknown[]>; deleted: number }> {
  const { db } = await openTestMailStore(host);
  await seed(db);
  const { emailsDeleted } = await janitor(db, { deleteBatchSize: ONE_SHOT }).sweep();
  return { tables: await dump(db), deleted: emailsDeleted };
}

/** `db` whose message deletes fail from the `failAt`th call on, as a host that went away would. */
function failingFrom(db: Database, failAt: number): JanitorStore {
  let calls = 0;
  return {
    accounts: db.accounts,
    blobs: db.blobs,
    cacheTrim: db.cacheTrim,
    emails: {
      countForAccount: (accountId) => db.emails.countForAccount(accountId),
      deleteMany: async (accountId, ids) => {
        if (++calls >= failAt) throw new Error("connection closed");
        await db.emails.deleteMany(accountId, ids);
      },
    },
  };
}

describe("the batched clean-up", () => {
  let expected: { tables: Record<string, unknown[]>; deleted: number };
  beforeAll(async () => {
    expected = await oneShotResult();
  });

  it("in one transaction trims the windows and the ceiling, sparing kept, snoozed and queued mail", () => {
    const ids = (accountId: string) =>
      (expected.tables.emails as { account_id: string; id: string }[])
        .filter((row) => row.account_id === accountId)
        .map((row) => row.id);
    expect(ids("a3")).toHaveLength(40);
    for (const accountId of ["a1", "a2"]) {
      expect(ids(accountId)).toHaveLength(CEILING);
      expect(ids(accountId)).toEqual(expect.arrayContaining(["m2", "m9", "m10", "m5", "m3", "m4", "m7"]));
      expect(ids(accountId)).not.toContain("m6");
    }
    // a1's window kept its newest inbox messages, which the ceiling then spared as the newest.
    const inbox = (
      expected.tables.email_mailboxes as { account_id: string; mailbox_id: string; email_id: string }[]
    )
      .filter((row) => row.account_id === "a1" && row.mailbox_id === "inbox")
      .map((row) => row.email_id);
    const newest = Array.from({ length: 20 }, (_, n) => 199 - n)
      .filter((n) => n % 4 !== 0)
      .map((n) => `m${n}`);
    expect(inbox).toEqual(expect.arrayContaining(newest));
  });

  it.each([1, 2, 7, 40])("with %i messages per transaction leaves exactly the same rows", async (batch) => {
    const { db, statementsFrom } = await openTestMailStore(host);
    await seed(db);
    const deletes = statementsFrom("DELETE FROM emails");
    const { emailsDeleted } = await janitor(db, { deleteBatchSize: batch }).sweep();
    expect(emailsDeleted).toBe(expected.deleted);
    expect(await dump(db)).toEqual(expected.tables);
    expect(deletes().length).toBeGreaterThanOrEqual(Math.ceil(expected.deleted / batch));
  });

  it.each([1, 3, 9])("cut short at its batch %i, is finished by the next sweep", async (failAt) => {
    const { db } = await openTestMailStore(host);
    await seed(db);
    await expect(janitor(failingFrom(db, failAt), { deleteBatchSize: 5 }).sweep()).rejects.toThrow(
      "connection closed",
    );
    // The batches before the failure stay deleted; the failing one wrote nothing.
    const deletedBefore = STORED - ((await dump(db)).emails ?? []).length;
    expect(deletedBefore).toBeLessThanOrEqual(5 * (failAt - 1));
    expect(deletedBefore).toBeGreaterThanOrEqual(failAt - 1);
    const { emailsDeleted } = await janitor(db, { deleteBatchSize: 5 }).sweep();
    expect(deletedBefore + emailsDeleted).toBe(expected.deleted);
    expect(await dump(db)).toEqual(expected.tables);
  });
});
