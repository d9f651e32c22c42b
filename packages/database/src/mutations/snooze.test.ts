import { describe, expect, it } from "vitest";

import { CROSS_ACCOUNT } from "@corvanta/core/sync/mutations/queryCache";
import { SnoozeWakeRunner, applySnooze } from "@corvanta/core/sync/mutations/snooze";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { ScriptedPowerEvents } from "@corvanta/core/testing/scriptedPowerEvents";

import {
  type MutationTestBed,
  emailRow,
  openMutationTestBedBeforeEach,
  seedMailbox,
} from "../testing/mutationTestBed";

let bed: MutationTestBed;

openMutationTestBedBeforeEach(async (opened) => {
  bed = opened;
  await seedMailbox(opened.db, [emailRow("m1"), emailRow("m2", { isRead: true })], {
    m1: ["inbox"],
    m2: ["inbox"],
  });
});

const inboxCounts = async () => {
  const row = await bed.db.mailboxes.get("a1", "inbox");
  return [row?.unreadCount, row?.totalCount];
};

const snoozed = (id: string) => bed.db.emails.get("a1", id).then((row) => row?.snoozedUntil ?? null);

describe("snooze", () => {
  it("takes an unread message out of the unread count until it is woken", async () => {
    const wakeAt = Date.now() + 3_600_000;
    const result = await applySnooze(bed.db, bed.qc, {
      emailIds: ["m1", "m2", "stranger"],
      wakeAtMs: wakeAt,
      accountByEmailId: { m1: "a1", m2: "a1" },
    });
    expect(result).toEqual({ appliedIds: ["m1", "m2"], affectedAccountIds: ["a1"] });
    expect(await snoozed("m1")).toBe(wakeAt);
    expect(await inboxCounts()).toEqual([39, 120]);
    expect(await bed.db.driver.query("SELECT id FROM pending_actions")).toEqual([]);

    await applySnooze(bed.db, bed.qc, {
      emailIds: ["m1"],
      wakeAtMs: null,
      accountByEmailId: new Map([["m1", "a1"]]),
    });
    expect(await snoozed("m1")).toBeNull();
    expect(await inboxCounts()).toEqual([40, 120]);
  });

  it("drops an un-snoozed message from the cross-account snoozed list at once, and a snoozed one from the flagged list", async () => {
    const snoozedKey = ["db", "emails", CROSS_ACCOUNT, "snoozed", 50];
    const flaggedKey = ["db", "emails", CROSS_ACCOUNT, "flagged", 50];
    bed.qc.setQueryData(snoozedKey, [
      { id: "m1", accountId: "a1", snoozedUntil: 5 },
      { id: "m9", accountId: "a2" },
    ]);
    bed.qc.setQueryData(flaggedKey, [{ id: "m2", accountId: "a1" }]);
    const unsnooze = applySnooze(bed.db, bed.qc, {
      emailIds: ["m1"],
      wakeAtMs: null,
      accountByEmailId: { m1: "a1" },
    });
    expect(bed.qc.getQueryData(snoozedKey)).toEqual([{ id: "m9", accountId: "a2" }]);
    await unsnooze;
    const snooze = applySnooze(bed.db, bed.qc, {
      emailIds: ["m2"],
      wakeAtMs: 99,
      accountByEmailId: { m2: "a1" },
    });
    expect(bed.qc.getQueryData(flaggedKey)).toEqual([]);
    await snooze;
  });

  it("wakes due messages unread, once a minute and on resume", async () => {
    const clock = new ManualClock(Date.now());
    const power = new ScriptedPowerEvents();
    await applySnooze(bed.db, bed.qc, {
      emailIds: ["m2"],
      wakeAtMs: clock.now() + 90_000,
      accountByEmailId: { m2: "a1" },
    });
    const runner = new SnoozeWakeRunner(bed.db, clock, power);
    runner.start();
    runner.start();
    await runner.runPass();
    expect(await snoozed("m2")).not.toBeNull();

    clock.advance(60_000);
    await runner.runPass();
    expect(await snoozed("m2")).not.toBeNull();
    clock.advance(30_000);
    power.fire("resume", { offlineMs: 30_000 });
    await runner.runPass();
    const woken = await bed.db.emails.get("a1", "m2");
    expect(woken).toMatchObject({ snoozedUntil: null, isRead: false });
    expect(await inboxCounts()).toEqual([41, 120]);
    expect(bed.logs).toContain("[snoozeWake] woke 1 email(s)");
    runner.stop();
    expect(clock.pendingTimers).toBe(0);
  });
});
