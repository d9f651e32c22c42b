import { describe, expect, it, vi } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { AdapterOperation } from "@corvanta/core/adapters/emailAdapter";
import {
  runMarkRead,
  runMoveEmail,
  runSetStarred,
  runTrashEmail,
} from "@corvanta/core/sync/mutations/entryPoints";
import type { RollbackEvent } from "@corvanta/core/sync/mutations/mutation";
import { MutationRunner } from "@corvanta/core/sync/mutations/mutationRunner";
import type { RunResult } from "@corvanta/core/sync/mutations/mutation";

import {
  type MutationTestBed,
  emailRow,
  openMutationTestBedBeforeEach,
  seedMailbox,
} from "../testing/mutationTestBed";

let bed: MutationTestBed;

openMutationTestBedBeforeEach(async (opened) => {
  bed = opened;
  await seedMailbox(opened.db, [emailRow("m1", { receivedAt: 3_000 }), emailRow("m2", { isRead: true })], {
    m1: ["inbox", "work"],
    m2: ["inbox"],
  });
});

const succeed = () => ({ run: () => Promise.resolve() });

async function emailState(id: string) {
  const [row] = await bed.db.driver.query<{
    is_read: number;
    is_starred: number;
    local_intent_id: string | null;
  }>("SELECT is_read, is_starred, local_intent_id FROM emails WHERE account_id = 'a1' AND id = ?", [id]);
  return row ?? null;
}

const journalIds = async () =>
  (
    await bed.db.driver.query<{ id: string }>("SELECT id FROM mutation_journal ORDER BY created_at_ms, id")
  ).map((row) => row.id);

const membershipsOf = (id: string) => bed.db.emailMailboxes.listMembership("a1", id);

/** A step the test releases by hand, so the queue stops inside one provider call. */
function held() {
  let release: () => void = () => undefined;
  const until = new Promise<void>((resolve) => {
    release = resolve;
  });
  return { until, release: () => release() };
}

const moveToArchive = () =>
  runMoveEmail({ accountId: "a1", emailId: "m1", fromMailboxIds: ["inbox", "work"], toMailboxId: "archive" });

describe("the latch once the provider confirms", () => {
  it.each<{ change: string; operation: AdapterOperation; run: () => Promise<RunResult | null> }>([
    {
      change: "mark read",
      operation: "markAsRead",
      run: () => runMarkRead({ accountId: "a1", emailId: "m1", isRead: true }),
    },
    {
      change: "star",
      operation: "setStarred",
      run: () => runSetStarred({ accountId: "a1", emailId: "m1", isStarred: true }),
    },
  ])("a $change is released at once", async ({ operation, run }) => {
    bed.adapter.scriptAlways(operation, succeed());
    await run();
    await bed.queue.start();
    await bed.settle();
    expect((await emailState("m1"))?.local_intent_id).toBeNull();
    expect(await journalIds()).toEqual([]);
  });

  it.each<{ change: string; operation: AdapterOperation; run: () => Promise<RunResult | null> }>([
    { change: "move", operation: "moveToMailbox", run: moveToArchive },
    {
      change: "trash",
      operation: "trash",
      run: () =>
        runTrashEmail({
          accountId: "a1",
          emailId: "m1",
          fromMailboxIds: ["inbox"],
          trashMailboxId: "trash",
          provider: "imap",
        }),
    },
  ])(
    "a $change is held 120 s after the change, then released with no further event",
    async ({ operation, run }) => {
      bed.adapter.scriptAlways(operation, succeed());
      const result = await run();
      await bed.queue.start();
      await bed.settle();
      expect(await bed.db.driver.query("SELECT id FROM pending_actions")).toEqual([]);
      expect((await emailState("m1"))?.local_intent_id).toBe(result?.journalId);

      bed.clock.advance(119_999);
      await bed.settle();
      expect((await emailState("m1"))?.local_intent_id).toBe(result?.journalId);
      bed.clock.advance(1);
      await bed.settle();
      expect((await emailState("m1"))?.local_intent_id).toBeNull();
      expect(await journalIds()).toEqual([]);
    },
  );
});

describe("two changes on one message", () => {
  it("the first confirmed leaves the second's latch in place", async () => {
    const star = held();
    bed.adapter.scriptAlways("markAsRead", succeed());
    bed.adapter.script("setStarred", { until: star.until, run: () => Promise.resolve() });
    const first = await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    const second = await runSetStarred({ accountId: "a1", emailId: "m1", isStarred: true });
    await bed.queue.start();
    await vi.waitFor(async () => expect(await journalIds()).toEqual([second.journalId]));
    expect(await emailState("m1")).toEqual({ is_read: 1, is_starred: 1, local_intent_id: second.journalId });
    expect(first.journalId).not.toBe(second.journalId);

    star.release();
    await bed.settle();
    expect(await emailState("m1")).toEqual({ is_read: 1, is_starred: 1, local_intent_id: null });
  });

  it("the first refused puts back only what it wrote, and the second keeps its latch", async () => {
    const star = held();
    bed.adapter.scriptAlways("markAsRead", { error: new AdapterError("permanent", "refused") });
    bed.adapter.script("setStarred", { until: star.until, run: () => Promise.resolve() });
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    const second = await runSetStarred({ accountId: "a1", emailId: "m1", isStarred: true });
    await bed.queue.start();
    await vi.waitFor(() => expect(bed.rollbacks).toHaveLength(1));
    await bed.runner.idle();
    expect(await emailState("m1")).toEqual({ is_read: 0, is_starred: 1, local_intent_id: second.journalId });

    star.release();
    await bed.settle();
    expect(await emailState("m1")).toEqual({ is_read: 0, is_starred: 1, local_intent_id: null });
  });

  it("a refused move leaves a newer move's folders alone", async () => {
    const second = held();
    bed.adapter.script(
      "moveToMailbox",
      { error: new AdapterError("permanent", "refused") },
      { until: second.until, run: () => Promise.resolve() },
    );
    await moveToArchive();
    await runMoveEmail({ accountId: "a1", emailId: "m1", fromMailboxIds: ["archive"], toMailboxId: "trash" });
    await bed.queue.start();
    await vi.waitFor(() => expect(bed.rollbacks).toHaveLength(1));
    await bed.runner.idle();
    expect(await membershipsOf("m1")).toEqual(["trash"]);
    second.release();
    await bed.settle();
  });

  it("an undone latch that names a finished change becomes empty", async () => {
    await bed.db.driver.exec("UPDATE emails SET local_intent_id = 'finished-long-ago' WHERE id = 'm1'");
    bed.adapter.scriptAlways("markAsRead", { error: new AdapterError("auth", "rejected") });
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    await bed.queue.start();
    await bed.settle();
    expect(await emailState("m1")).toEqual({ is_read: 0, is_starred: 0, local_intent_id: null });
  });
});

describe("sync while a change is pending", () => {
  it("keeps the local flags and folders of a latched message", async () => {
    await runMarkRead({ accountId: "a1", emailId: "m1", isRead: true });
    await moveToArchive();
    await bed.db.commitEnvelopes(
      "a1",
      "inbox",
      [emailRow("m1", { receivedAt: 3_000, isRead: false })],
      [["inbox"]],
    );
    expect((await emailState("m1"))?.is_read).toBe(1);
    expect(await membershipsOf("m1")).toEqual(["archive"]);
  });

  it.each<{ change: string; operation: AdapterOperation; run: () => Promise<RunResult | null> }>([
    {
      change: "mark read",
      operation: "markAsRead",
      run: () => runMarkRead({ accountId: "a1", emailId: "m1", isRead: true }),
    },
    { change: "move", operation: "moveToMailbox", run: moveToArchive },
  ])("a refused $change does not bring back a message the sync removed", async ({ operation, run }) => {
    bed.adapter.scriptAlways(operation, { error: new AdapterError("permanent", "refused") });
    await run();
    await bed.db.emails.deleteMany("a1", ["m1"]);
    await bed.queue.start();
    await bed.settle();
    expect(bed.rollbacks).toHaveLength(1);
    expect(await emailState("m1")).toBeNull();
    expect(await membershipsOf("m1")).toEqual([]);
    expect(await journalIds()).toEqual([]);
  });
});

describe("start-up after a previous run", () => {
  it("undoes a change the queue failed and releases one it completed, without the move hold", async () => {
    bed.runner.stop();
    const refused = await runMarkRead({ accountId: "a1", emailId: "m2", isRead: false });
    const confirmed = await moveToArchive();
    await bed.db.pendingActions.markFailedHard(refused.linkage.id, "refused");
    await bed.db.pendingActions.complete(confirmed.linkage.id);

    const rollbacks: RollbackEvent[] = [];
    const restarted = new MutationRunner({
      db: bed.db,
      qc: bed.qc,
      clock: bed.clock,
      onRollback: (e) => rollbacks.push(e),
    });
    expect(await restarted.recover()).toEqual({ rolledBack: 1, cleaned: 1 });
    expect(rollbacks).toEqual([
      { journalId: refused.journalId, kind: "mark_read", description: "mark_read", reason: "failed_hard" },
    ]);
    expect(await emailState("m2")).toEqual({ is_read: 1, is_starred: 0, local_intent_id: null });
    expect(await emailState("m1")).toMatchObject({ local_intent_id: null });
    expect(await membershipsOf("m1")).toEqual(["archive"]);
    expect(await journalIds()).toEqual([]);
  });
});
