import { describe, expect, it } from "vitest";

import type { Database } from "../database";
import { addAccount, openMailStoreBeforeEach, type TestMailStore } from "../testing/mailStoreFixtures";
import { writeTransaction } from "./storeTx";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach(async (opened) => {
  store = opened;
  db = opened.db;
  await addAccount(db, "a2");
});

describe("pending actions", () => {
  it("answers the id of the row it inserted, even inside a caller's transaction", async () => {
    const first = await db.pendingActions.enqueue({
      accountId: "a1",
      op: "markRead",
      payload: { ids: ["m1"] },
    });
    const inner = await writeTransaction(db, (tx) =>
      db.pendingActions.enqueueIn(tx, { accountId: "a2", op: "move", payload: null, status: "blocked" }),
    );
    expect(inner).toBe(first + 1);
    expect(await db.pendingActions.get(first)).toMatchObject({
      accountId: "a1",
      op: "markRead",
      payload: { ids: ["m1"] },
      status: "pending",
      attempts: 0,
      result: null,
    });
    expect(await db.pendingActions.get(inner)).toMatchObject({ status: "blocked", payload: null });
    expect(store.events).toEqual([{ kind: "pending_actions", accountId: "a1" }]);
  });

  it("moves a row through its states", async () => {
    const id = await db.pendingActions.enqueue({ accountId: "a1", op: "star", payload: {} });
    await db.pendingActions.markFailedHard(id, "refused");
    expect(await db.pendingActions.get(id)).toMatchObject({
      status: "failed_hard",
      attempts: 1,
      lastError: "refused",
    });
    await db.pendingActions.retryFailed(id);
    expect(await db.pendingActions.get(id)).toMatchObject({
      status: "pending",
      attempts: 0,
      lastError: null,
      lastAttemptAt: null,
    });
    await db.pendingActions.markInFlight(id);
    await db.pendingActions.markInFlight(id);
    await db.pendingActions.markFailedHard(id, "again");
    expect(await db.pendingActions.get(id)).toMatchObject({ attempts: 2 });
    await db.pendingActions.markInFlight(id);
    expect(await db.pendingActions.recoverInFlight()).toEqual(["a1"]);
    expect((await db.pendingActions.listPending("a1")).map((row) => row.id)).toEqual([id]);
  });

  it("completing a blocker releases the two rows it blocks and deletes only itself", async () => {
    const blocker = await db.pendingActions.enqueue({ accountId: "a1", op: "create", payload: {} });
    const waiting = [
      await db.pendingActions.enqueue({
        accountId: "a1",
        op: "a",
        payload: {},
        blockedByActionId: blocker,
        status: "blocked",
      }),
      await db.pendingActions.enqueue({
        accountId: "a1",
        op: "b",
        payload: {},
        blockedByActionId: blocker,
        status: "blocked",
      }),
    ];
    await db.pendingActions.complete(blocker);
    expect(await db.pendingActions.get(blocker)).toBeNull();
    expect(await db.pendingActions.listPending("a1")).toMatchObject(
      waiting.map((id) => ({ id, status: "pending", blockedByActionId: null, result: null })),
    );
  });

  it("deletes an account's rows only", async () => {
    await db.pendingActions.enqueue({ accountId: "a1", op: "x", payload: {} });
    await db.pendingActions.enqueue({ accountId: "a2", op: "x", payload: {} });
    await db.pendingActions.deleteForAccount("a1");
    expect([
      (await db.pendingActions.listPending("a1")).length,
      (await db.pendingActions.listPending("a2")).length,
    ]).toEqual([0, 1]);
  });
});

describe("outbox", () => {
  it("reads a draft's attachment bytes back, stored as base64 objects", async () => {
    const draft = { subject: "Hi", attachments: [{ name: "a.bin", data: new Uint8Array([0, 255]) }] };
    const id = await db.outbox.enqueue({ accountId: "a1", draft });
    const [stored] = await db.driver.query<{ draft_json: string }>(
      "SELECT draft_json FROM outbox WHERE id = ?",
      [id],
    );
    expect(stored?.draft_json).toContain('{"__u8b64":"AP8="}');
    const read = await db.outbox.get(id);
    expect(read?.draft).toEqual(draft);
    expect((read?.draft as typeof draft).attachments[0]?.data).toBeInstanceOf(Uint8Array);
  });

  it("lists due send-later rows of any account, earliest first, and moves rows through their states", async () => {
    const late = await db.outbox.enqueue({ accountId: "a1", draft: {}, scheduledSendAt: 300 });
    const soon = await db.outbox.enqueue({ accountId: "a2", draft: {}, scheduledSendAt: 100 });
    const now = await db.outbox.enqueue({ accountId: "a1", draft: {} });
    expect((await db.outbox.listDueScheduled(300)).map((row) => row.id)).toEqual([soon, late]);
    expect((await db.outbox.listDueScheduled(200)).map((row) => row.id)).toEqual([soon]);
    await db.outbox.markSending(now);
    expect(await db.outbox.get(now)).toMatchObject({ status: "sending", attempts: 1 });
    await db.outbox.recoverSending();
    await db.outbox.markFailedHard(late, "rejected");
    expect((await db.outbox.listPending("a1")).map((row) => row.id)).toEqual([now]);
    expect(await db.outbox.listByStatus("a1", "failed_hard")).toMatchObject([
      { id: late, lastError: "rejected" },
    ]);
    await db.outbox.retryFailed(late);
    await db.outbox.delete(now);
    expect((await db.outbox.listPending("a1")).map((row) => row.id)).toEqual([late]);
    expect(store.events.every((event) => event.kind === "outbox")).toBe(true);
  });

  it("leaves a row that is being sent alone on retry and delete, and says so", async () => {
    const sending = await db.outbox.enqueue({ accountId: "a1", draft: {} });
    await db.outbox.markSending(sending);
    const failed = await db.outbox.enqueue({ accountId: "a1", draft: {} });
    await db.outbox.markFailedHard(failed, "550 no");
    const eventsBefore = store.events.length;

    expect(await db.outbox.retryFailed(sending)).toBe(false);
    expect(await db.outbox.delete(sending)).toBe(false);
    expect(await db.outbox.get(sending)).toMatchObject({ status: "sending", attempts: 1 });
    expect(store.events.length).toBe(eventsBefore);

    expect(await db.outbox.retryFailed(failed)).toBe(true);
    expect(await db.outbox.get(failed)).toMatchObject({ status: "pending", attempts: 0, lastError: null });
    expect(await db.outbox.delete(failed)).toBe(true);
    expect(await db.outbox.delete(failed)).toBe(false);

    // The service's own removal after the message went out still takes the sending row.
    await db.outbox.deleteSent(sending);
    expect(await db.outbox.get(sending)).toBeNull();
  });
});
