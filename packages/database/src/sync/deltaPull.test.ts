import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { notImplementedError } from "@corvanta/core/adapters/notImplemented";
import type { Changes } from "@corvanta/core/models/sync";
import { PULL_WINDOW_MS } from "@corvanta/core/sync/pullAdmission";
import { markLocalFlagWrite, markLocalThreadFlagWrite } from "@corvanta/core/sync/localFlagWrites";
import { ACCOUNT_WIDE, idsOfRows } from "@corvanta/core/sync/syncStore";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { emailRow } from "../testing/mailStoreFixtures";
import { openSyncTestBed, seedInbox, stubOf, type SyncTestBed } from "../testing/syncTestBed";

let host: HostHarness;
let bed: SyncTestBed;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  bed = await openSyncTestBed(host);
});
afterEach(() => bed.close());

const delta = (fields: Partial<Changes>): Changes => ({
  added: [],
  updated: [],
  removedIds: [],
  newState: { cursor: "c2", lastSyncedAt: new Date(Date.UTC(2026, 0, 3)) },
  ...fields,
});

const membership = (id: string) => bed.db.emailMailboxes.listMembership("a1", id);

async function bootstrapped(): Promise<void> {
  seedInbox(bed.adapter, 3);
  await bed.engine.bootstrapFirstPage("a1");
  await bed.engine.pullChanges("a1");
  bed.bodies.length = 0;
  bed.newMail.length = 0;
}

describe("delta pull", () => {
  it("stores new mail, moves the cursor and tells the notifier, the bodies queue and the counts", async () => {
    await bootstrapped();
    bed.adapter.server.put(
      bed.adapter.server.newEmail({ id: "new", mailboxIds: ["inbox"], receivedAt: new Date(9_000), size: 7 }),
    );
    bed.adapter.server.update("m1", () => ({ isRead: true }));
    await bed.engine.pullChanges("a1");

    expect(await membership("new")).toEqual(["inbox"]);
    expect((await bed.db.emails.get("a1", "m1"))?.isRead).toBe(true);
    expect(bed.newMail).toEqual([{ accountId: "a1", ids: ["new"] }]);
    expect(bed.bodies).toEqual([{ accountId: "a1", emailId: "new", priority: -9_000, envelopeSize: 7 }]);
    const cursor = await bed.db.syncState.get("a1", ACCOUNT_WIDE);
    expect(cursor?.cursor).toBe(String(bed.adapter.server.currentSeq));
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "idle", pendingBodies: 0, lastError: null });
    expect(bed.synced).toContain("a1");

    // The unread count is the server's, after the debounce.
    bed.clock.advance(5_000);
    await expect.poll(async () => (await bed.db.mailboxes.get("a1", "inbox"))?.unreadCount).toBe(3);
  });

  it("answers the adapter's store look-ups from the store", async () => {
    await bootstrapped();
    await bed.db.driver.exec("UPDATE emails SET local_intent_id = 'op' WHERE id = 'm2'");
    const seen: unknown[] = [];
    bed.adapter.script("getChanges", {
      run: async (_state, options) => {
        seen.push(
          await options?.isKnownEmailId?.("m1"),
          await options?.isKnownEmailId?.("nope"),
          await options?.getKnownEmailFlags?.("m1"),
          await options?.getKnownEmailFlags?.("nope"),
          (await options?.listKnownInboxEmails?.(10))?.map((entry) => entry.id),
        );
        return delta({});
      },
    });
    await bed.engine.pullChanges("a1");
    expect(seen).toEqual([true, false, { isRead: false }, null, ["m3", "m1"]]);
  });

  it("neither stores nor announces a message created and destroyed in one delta, and deletes its row", async () => {
    await bootstrapped();
    await bed.db.commitEnvelopes("a1", "inbox", [emailRow("x")], [[]]);
    bed.adapter.script("getChanges", {
      result: delta({ added: [stubOf(bed.adapter, "x"), stubOf(bed.adapter, "y")], removedIds: ["x", "m1"] }),
    });
    await bed.engine.pullChanges("a1");
    expect(await bed.db.emails.get("a1", "x")).toBeNull();
    expect(await bed.db.emails.get("a1", "m1")).toBeNull();
    expect(bed.newMail).toEqual([{ accountId: "a1", ids: ["y"] }]);
    expect(bed.bodies.map((body) => body.emailId)).toEqual(["y"]);
    expect(bed.logged("pullChanges netted create+destroy overlap")[0]?.data).toEqual({
      added: 1,
      updated: 0,
      removed: 1,
    });
  });

  it("heals an envelope that arrived without a folder in the same pull", async () => {
    await bootstrapped();
    const orphan = stubOf(bed.adapter, "o1", { mailboxIds: [] });
    bed.adapter.server.put({ ...orphan, mailboxIds: ["archive"], bodyText: "", bodyHtml: "" });
    bed.adapter.script("getChanges", { result: delta({ added: [orphan] }) });
    await bed.engine.pullChanges("a1");
    expect(await membership("o1")).toEqual(["archive"]);
    expect(bed.adapter.callsOf("getEmail").map(([id]) => id)).toEqual(["o1"]);
    expect(bed.logged("pullChanges committed envelopes with no mailboxIds")[0]?.data).toEqual({ count: 1 });
    expect(bed.logged("healed orphaned envelopes")[0]?.data).toEqual({
      candidates: 1,
      refiled: 1,
      dropped: 0,
      failed: 0,
    });
  });

  it("keeps a message the user deleted here out, until a delta reports it removed", async () => {
    await bootstrapped();
    await bed.db.driver.exec(
      "INSERT INTO email_delete_tombstones (account_id, email_id, created_at) VALUES ('a1', 'gone', ?)",
      [Date.now()],
    );
    bed.adapter.script(
      "getChanges",
      { result: delta({ added: [stubOf(bed.adapter, "gone")] }) },
      { result: delta({ removedIds: ["gone"] }) },
      { result: delta({ added: [stubOf(bed.adapter, "gone")] }) },
    );
    await bed.engine.pullChanges("a1");
    expect(await bed.db.emails.get("a1", "gone")).toBeNull();
    await bed.engine.pullChanges("a1");
    await bed.engine.pullChanges("a1");
    expect(await bed.db.emails.get("a1", "gone")).not.toBeNull();
  });

  it("keeps a thread flag just changed here against a delta fetched before the server had it", async () => {
    await bootstrapped();
    // The server still carries the flag both messages had before it was cleared here.
    for (const id of ["m1", "m2"]) {
      bed.adapter.server.update(id, () => ({ replyLater: true, pinned: true, isRead: true }));
    }
    markLocalThreadFlagWrite("a1", "m1", bed.clock.now() - 10_000);
    markLocalThreadFlagWrite("a1", "m2", bed.clock.now() - 31_000);
    await bed.engine.pullChanges("a1");

    const flags = async (id: string) => {
      const row = await bed.db.emails.get("a1", id);
      return { replyLater: row?.replyLater, pinned: row?.pinned, isRead: row?.isRead };
    };
    expect(await flags("m1")).toEqual({ replyLater: false, pinned: false, isRead: true });
    expect(await flags("m2")).toEqual({ replyLater: true, pinned: true, isRead: true });
  });

  it("re-bootstraps when the cursor is too old", async () => {
    await bootstrapped();
    bed.adapter.script("getChanges", { result: delta({ requiresResync: true }) });
    const listed = bed.adapter.callsOf("listMessages").length;
    await bed.engine.pullChanges("a1");
    expect(bed.adapter.callsOf("listMessages").length).toBe(listed + 1);
    expect(bed.logged("pullChanges requiresResync → re-bootstrap")).toHaveLength(1);
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c2");
  });
});

describe("parts of a delta stored ahead of the rest", () => {
  const ids = ["early-1", "early-2", "late"];
  const present = async () => [...(await bed.db.emails.listExistingIds("a1", ids))].sort();

  it("are in the store before the delta ends, and count as the delta's own", async () => {
    await bootstrapped();
    const before = (await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor;
    const during: { stored?: string[]; cursor?: string | null } = {};
    bed.adapter.script("getChanges", {
      run: async (_state, options) => {
        await options?.storeAdded?.(
          ["early-1", "early-2"].map((id, i) =>
            stubOf(bed.adapter, id, { receivedAt: new Date(20_000 - i) }),
          ),
        );
        during.stored = await present();
        during.cursor = (await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor;
        return delta({
          added: [stubOf(bed.adapter, "late", { receivedAt: new Date(10_000) })],
          removedIds: ["early-2"],
        });
      },
    });
    await bed.engine.pullChanges("a1");

    expect(during).toEqual({ stored: ["early-1", "early-2"], cursor: before });
    // A part the same delta removes goes again, and is never announced.
    expect(await present()).toEqual(["early-1", "late"]);
    expect(await membership("early-1")).toEqual(["inbox"]);
    expect(bed.newMail).toEqual([{ accountId: "a1", ids: ["early-1", "late"] }]);
    expect(bed.bodies.map((body) => body.emailId)).toEqual(["early-1", "late"]);
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c2");
  });

  it("stay stored when the delta then fails, with the cursor where it was", async () => {
    await bootstrapped();
    const before = (await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor;
    bed.adapter.script("getChanges", {
      run: async (_state, options) => {
        await options?.storeAdded?.([stubOf(bed.adapter, "early-1")]);
        throw new Error("unexpected reply");
      },
    });
    await bed.engine.pullChanges("a1");
    expect(bed.engine.getStatus("a1")?.lastError).toBe("unexpected reply");
    expect(await present()).toEqual(["early-1"]);
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe(before);
    expect(bed.newMail).toEqual([]);
  });
});

describe("a failing commit", () => {
  it("leaves the cursor where it was, so the next pull asks for the same delta", async () => {
    bed.close();
    let failCommits = 1;
    bed = await openSyncTestBed(host, {
      storeOf: (db) =>
        Object.assign(Object.create(db) as typeof db, {
          commitEnvelopes: (...args: Parameters<typeof db.commitEnvelopes>) =>
            failCommits-- > 0 ? Promise.reject(new Error("disk I/O error")) : db.commitEnvelopes(...args),
        }),
    });
    await bed.db.syncState.upsert("a1", ACCOUNT_WIDE, "c1", 1);
    bed.adapter.scriptAlways("getChanges", { result: delta({ added: [stubOf(bed.adapter, "n1")] }) });
    await bed.engine.pullChanges("a1");
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "error", lastError: "disk I/O error" });
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c1");

    await bed.engine.pullChanges("a1");
    expect(bed.adapter.callsOf("getChanges").map(([state]) => state.cursor)).toEqual(["c1", "c1"]);
    expect(await membership("n1")).toEqual(["inbox"]);
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c2");
  });

  it("inside the store's transaction leaves the cursor where it was, as does one with deletes", async () => {
    await bed.db.syncState.upsert("a1", ACCOUNT_WIDE, "c1", 1);
    // The membership write comes after the envelopes and the cursor, in the same transaction.
    await bed.db.driver.exec(
      "CREATE TEMP TRIGGER fail_membership BEFORE INSERT ON email_mailboxes BEGIN SELECT RAISE(ABORT, 'disk full'); END",
    );
    for (const removedIds of [[], ["m9"]]) {
      bed.adapter.script("getChanges", {
        result: delta({ updated: [stubOf(bed.adapter, "n1")], removedIds }),
      });
      bed.clock.advance(PULL_WINDOW_MS);
      await bed.engine.pullChanges("a1");
      expect(bed.engine.getStatus("a1")).toMatchObject({ state: "error", lastError: "disk full" });
      expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c1");
      expect(await bed.db.emails.get("a1", "n1")).toBeNull();
    }
    await bed.db.driver.exec("DROP TRIGGER fail_membership");
    bed.adapter.script("getChanges", { result: delta({ updated: [stubOf(bed.adapter, "n1")] }) });
    bed.clock.advance(PULL_WINDOW_MS);
    await bed.engine.pullChanges("a1");
    expect(await membership("n1")).toEqual(["inbox"]);
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c2");
  });

  it("of a part handed over early stops the parts handed over after it", async () => {
    bed.close();
    const commits: string[][] = [];
    bed = await openSyncTestBed(host, {
      storeOf: (db) =>
        Object.assign(Object.create(db) as typeof db, {
          commitEnvelopes: async (...args: Parameters<typeof db.commitEnvelopes>) => {
            const ids = [...idsOfRows(args[2])];
            commits.push(ids);
            // The first part is still being stored when the others are handed over.
            if (ids[0] === "p1") await new Promise((settle) => setTimeout(settle, 30));
            if (ids[0] === "p2") throw new Error("disk I/O error");
            return db.commitEnvelopes(...args);
          },
        }),
    });
    await bed.db.syncState.upsert("a1", ACCOUNT_WIDE, "c1", 1);
    let outcomes: string[] = [];
    bed.adapter.script("getChanges", {
      run: async (_state, options) => {
        const parts = ["p1", "p2", "p3"].map((id) => options?.storeAdded?.([stubOf(bed.adapter, id)]));
        const settled = await Promise.allSettled(parts);
        outcomes = settled.map((outcome) => outcome.status);
        throw new Error("unexpected reply");
      },
    });
    await bed.engine.pullChanges("a1");
    expect(commits).toEqual([["p1"], ["p2"]]);
    expect(outcomes).toEqual(["fulfilled", "rejected", "rejected"]);
    expect([...(await bed.db.emails.listExistingIds("a1", ["p1", "p2", "p3"]))]).toEqual(["p1"]);
    expect((await bed.db.syncState.get("a1", ACCOUNT_WIDE))?.cursor).toBe("c1");
  });
});

describe("snapshot fallback", () => {
  it("adds new inbox mail and follows server flags except where this device just changed them", async () => {
    bed.adapter.scriptAlways("getChanges", { error: notImplementedError("getChanges", "fake") });
    seedInbox(bed.adapter, 4);
    await bed.engine.bootstrapFirstPage("a1");
    bed.newMail.length = 0;
    // Locally read; the server still says unread for all of them.
    for (const id of ["m1", "m2", "m3"]) await bed.db.emails.updateFlags("a1", id, { isRead: true });
    await bed.db.driver.exec("UPDATE emails SET local_intent_id = 'op' WHERE id = 'm3'");
    markLocalFlagWrite("a1", "m1", bed.clock.now() - 10_000);
    markLocalFlagWrite("a1", "m2", bed.clock.now() - 31_000);
    bed.adapter.server.remove("m4");
    seedInbox(bed.adapter, 1, "fresh");

    await bed.engine.pullChanges("a1");
    const read = async (id: string) => (await bed.db.emails.get("a1", id))?.isRead;
    expect([await read("m1"), await read("m2"), await read("m3")]).toEqual([true, false, true]);
    expect(await bed.db.emails.get("a1", "m4")).not.toBeNull();
    expect(await membership("fresh1")).toEqual(["inbox"]);
    expect(bed.newMail).toEqual([{ accountId: "a1", ids: ["fresh1"] }]);
    expect(bed.adapter.callsOf("listMessages").at(-1)?.[1]).toMatchObject({ limit: 50 });
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "idle", lastError: null });
  });
});
