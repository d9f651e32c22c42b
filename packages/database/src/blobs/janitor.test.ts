import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { Janitor, type JanitorDeps } from "@corvanta/core/sync/blobs/janitor";
import {
  type OfflineRetentionPreset,
  janitorAgeCutoffMsFromDays,
  offlineRetentionPresetToDays,
} from "@corvanta/core/utils/offlineRetention";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "../testing/mailStoreFixtures";

let host: HostHarness;
let db: Database;

const NOW = Date.now();
const DAY = 86_400_000;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  await addAccount(db);
  await db.mailboxes.upsertMany([mailboxRow("inbox", { role: "inbox" }), mailboxRow("label")]);
});

function janitor(deps: Partial<JanitorDeps> = {}) {
  return new Janitor({
    db,
    blobStore: createInlineBlobStore(db),
    sizeCapBytes: Number.MAX_SAFE_INTEGER,
    ...deps,
  });
}

async function putBlob(text: string, lastAccessedAt: number) {
  const ref = await createInlineBlobStore(db).put(new TextEncoder().encode(text), "text/plain");
  await db.driver.exec("UPDATE blobs SET last_accessed_at = ? WHERE id = ?", [lastAccessedAt, ref.sha]);
  return ref.sha;
}

async function attach(emailId: string, sha: string) {
  await db.driver.exec(
    "INSERT INTO attachments (account_id, email_id, id, content_type, blob_ref) VALUES ('a1', ?, ?, 'text/plain', ?)",
    [emailId, `att-${sha.slice(0, 6)}`, sha],
  );
}

const blobIds = async () =>
  (await db.driver.query<{ id: string }>("SELECT id FROM blobs ORDER BY id")).map((row) => row.id);
const emailIds = async () =>
  (await db.driver.query<{ id: string }>("SELECT id FROM emails ORDER BY id")).map((row) => row.id);

async function seedInbox(ids: string[], fields: Record<string, Parameters<typeof emailRow>[1]> = {}) {
  await db.emails.insertMany(
    ids.map((id, n) => emailRow(id, { receivedAt: NOW - (ids.length - n) * DAY, ...fields[id] })),
  );
  for (const id of ids) await db.emailMailboxes.setMemberships("a1", id, ["inbox"]);
}

describe("blobs", () => {
  it("deletes unreferenced blobs unused for 7 days, and keeps recent or referenced ones", async () => {
    await seedInbox(["m1"]);
    const stale = await putBlob("stale", NOW - 8 * DAY);
    const recent = await putBlob("recent", NOW - 6 * DAY);
    const referenced = await putBlob("referenced", NOW - 30 * DAY);
    await attach("m1", referenced);
    const result = await janitor({ now: () => NOW }).sweep();
    expect(result.orphansDeleted).toBe(1);
    expect(await blobIds()).toEqual([recent, referenced].sort());
    expect(await blobIds()).not.toContain(stale);
  });

  it("with a cap of 0 MB evicts every blob, referenced ones last, clearing the attachments' references first", async () => {
    await seedInbox(["m1"]);
    const referenced = await putBlob("referenced-older", NOW - 50 * DAY);
    const loose = await putBlob("loose", NOW);
    await attach("m1", referenced);
    const deleted: string[] = [];
    const store = createInlineBlobStore(db);
    const result = await new Janitor({
      db,
      blobStore: { delete: (sha) => (deleted.push(sha), store.delete(sha)) },
      sizeCapBytes: () => 0,
    }).sweep();
    expect(deleted).toEqual([loose, referenced]);
    expect(result).toMatchObject({ lruDeleted: 2, blobBytesBefore: 21, blobBytesAfter: 0 });
    expect(await db.driver.query("SELECT blob_ref FROM attachments")).toEqual([{ blob_ref: null }]);
  });
});

describe("messages", () => {
  it("trims a role folder by its surplus over the window, sparing starred, snoozed, pinned and queued messages", async () => {
    await db.driver.exec(`UPDATE accounts SET settings_json = '{"windowSize":5}'`);
    await seedInbox(["starred", "queued", "snoozed", "pinned", "a", "b", "c", "d"], {
      starred: { isStarred: true },
      snoozed: { snoozedUntil: NOW + DAY },
      pinned: { pinned: true },
    });
    await db.pendingActions.enqueue({ accountId: "a1", op: "archive", payload: { emailIds: ["queued"] } });
    const failed = await db.pendingActions.enqueue({
      accountId: "a1",
      op: "archive",
      payload: { emailIds: ["b"] },
    });
    await db.pendingActions.markFailedHard(failed, "refused");
    const result = await janitor().sweep();
    expect(result.emailsDeleted).toBe(3);
    expect(await emailIds()).toEqual(["d", "pinned", "queued", "snoozed", "starred"]);
  });

  it("leaves folders without a role alone", async () => {
    await db.driver.exec(`UPDATE accounts SET settings_json = '{"windowSize":1}'`);
    await db.emails.insertMany([emailRow("x"), emailRow("y")]);
    for (const id of ["x", "y"]) await db.emailMailboxes.setMemberships("a1", id, ["label"]);
    expect((await janitor().sweep()).emailsDeleted).toBe(0);
  });

  it.each<{ preset: OfflineRetentionPreset; kept: string[] }>([
    { preset: "all", kept: ["day-100", "day-40", "day-5"] },
    { preset: "3m", kept: ["day-40", "day-5"] },
    { preset: "off", kept: ["day-5"] },
  ])("with the preset $preset keeps the bodies of $kept, and every envelope", async ({ preset, kept }) => {
    const ids = ["day-100", "day-40", "day-5"];
    await db.emails.insertMany(
      ids.map((id) => emailRow(id, { receivedAt: NOW - Number(id.slice(4)) * DAY, bodyHydrated: true })),
    );
    for (const id of ids) await db.bodies.upsert("a1", id, "text", "");
    const cutoff = janitorAgeCutoffMsFromDays(offlineRetentionPresetToDays(preset), NOW);
    await janitor({ getEmailRetentionCutoffMs: () => cutoff }).sweep();
    const bodies = await db.driver.query<{ email_id: string }>(
      "SELECT email_id FROM email_bodies ORDER BY email_id",
    );
    expect(bodies.map((row) => row.email_id)).toEqual([...kept].sort());
    expect(await emailIds()).toEqual([...ids].sort());
    const hydrated = await db.driver.query<{ id: string }>(
      "SELECT id FROM emails WHERE body_hydrated = 1 ORDER BY id",
    );
    expect(hydrated.map((row) => row.id)).toEqual([...kept].sort());
  });

  it("holds an account under its ceiling by deleting the oldest surplus, sparing starred and snoozed mail", async () => {
    await seedInbox(["old-starred", "old-snoozed", "m1", "m2", "m3", "m4"], {
      "old-starred": { isStarred: true },
      "old-snoozed": { snoozedUntil: NOW + DAY },
    });
    const result = await janitor({ perAccountMessageCap: 3 }).sweep();
    expect(result.emailsDeleted).toBe(3);
    expect(await emailIds()).toEqual(["m4", "old-snoozed", "old-starred"]);
  });
});
