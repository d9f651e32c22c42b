import { describe, expect, it } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import { runMarkRead, runSetStarred, runTrashEmail } from "@corvanta/core/sync/mutations/entryPoints";

import {
  type MutationTestBed,
  emailRow,
  openMutationTestBedBeforeEach,
  seedMailbox,
} from "../testing/mutationTestBed";

let bed: MutationTestBed;

openMutationTestBedBeforeEach(async (opened) => {
  bed = opened;
  await seedMailbox(opened.db, [emailRow("m1"), emailRow("m2")], { m1: ["inbox"], m2: ["inbox"] });
});

const transient = () => ({ error: new AdapterError("transient", "timed out") });
const ok = () => ({ run: () => Promise.resolve() });
const readCalls = () => bed.adapter.callsOf("markAsRead").length;
const queueRows = () =>
  bed.db.driver.query<{ op: string; status: string; attempts: number }>(
    "SELECT op, status, attempts FROM pending_actions ORDER BY id",
  );

async function advance(ms: number) {
  bed.clock.advance(ms);
  await bed.settle();
}

describe("retries", () => {
  it("wait 60 s, 120 s and 240 s, and a new change during a wait starts no early attempt", async () => {
    bed.adapter.script("markAsRead", transient(), transient(), transient(), ok());
    bed.adapter.scriptAlways("setStarred", ok());
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    await bed.queue.start();
    await bed.settle();
    expect(readCalls()).toBe(1);

    await runSetStarred({ accountId: "a1", emailId: "m2", isStarred: true });
    await bed.settle();
    expect(readCalls()).toBe(1);
    expect(bed.adapter.callsOf("setStarred")).toHaveLength(0);

    for (const [wait, calls] of [
      [60_000, 2],
      [120_000, 3],
      [240_000, 4],
    ] as const) {
      await advance(wait - 1);
      expect(readCalls()).toBe(calls - 1);
      await advance(1);
      expect(readCalls()).toBe(calls);
    }
    expect(bed.adapter.callsOf("setStarred")).toHaveLength(1);
    expect(await queueRows()).toEqual([]);
    expect(bed.rollbacks).toEqual([]);
  });
});

describe("offline", () => {
  it("spends no attempt while the device is offline, and drains at once when it comes back", async () => {
    bed.adapter.scriptAlways("markAsRead", ok());
    bed.power.isOnline = () => false;
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    await bed.queue.start();
    await bed.settle();
    expect(readCalls()).toBe(0);
    expect(await queueRows()).toEqual([{ op: "mark_read", status: "pending", attempts: 0 }]);

    bed.power.isOnline = () => true;
    bed.power.fire("online", {});
    await bed.settle();
    expect(readCalls()).toBe(1);
    expect(await queueRows()).toEqual([]);
  });

  it("tries again after ten minutes when the online event is missed", async () => {
    bed.adapter.script("markAsRead", { error: new AdapterError("offline", "no network") }, ok());
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    await bed.queue.start();
    await bed.settle();
    expect(await queueRows()).toMatchObject([{ status: "pending" }]);
    await advance(599_999);
    expect(readCalls()).toBe(1);
    await advance(1);
    expect(readCalls()).toBe(2);
    expect(await queueRows()).toEqual([]);
  });
});

describe("a target gone upstream", () => {
  it("completes a Gmail trash answered with 404 silently and keeps the local change", async () => {
    bed.adapter.scriptAlways("trash", {
      error: new AdapterError("permanent", "Requested entity was not found.", {
        provider: "gmail",
        httpStatus: 404,
      }),
    });
    await runTrashEmail({
      accountId: "a1",
      emailId: "m1",
      fromMailboxIds: ["inbox"],
      trashMailboxId: "trash",
      provider: "gmail",
    });
    await bed.queue.start();
    await bed.settle();
    expect(await queueRows()).toEqual([]);
    expect(bed.rollbacks).toEqual([]);
    expect(bed.logs).toContain("action target gone upstream — silent complete");
    expect(await bed.db.emailMailboxes.listMembership("a1", "m1")).toEqual(["trash"]);
  });
});

describe("an account without an adapter", () => {
  it("keeps its rows pending", async () => {
    await bed.db.driver.exec(
      "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES ('a2', 'imap', 'x@example.org', 'X', 1, 1)",
    );
    await bed.queue.enqueue("a2", { op: "mark_read", payload: { emailIds: ["x"], read: true } });
    await bed.queue.start();
    await bed.settle();
    expect(await queueRows()).toEqual([{ op: "mark_read", status: "pending", attempts: 0 }]);
  });
});
