import { afterEach, describe, expect, it } from "vitest";

import { AdapterError } from "../../adapters/adapterError";
import type { Logger } from "../../observability/logger";
import { ManualClock } from "../../testing/manualClock";
import { ScriptedActivity } from "../../testing/scriptedActivity";
import { BackfillScheduler } from "./backfillScheduler";
import type { BackfillPageResult, BackfillTask } from "./backfillTask";

const fill = (mailboxId: string): BackfillTask => ({
  kind: "window_fill",
  accountId: "account-123456789",
  mailboxId,
  pageToken: null,
  cutoffAt: 0,
});
const DONE: BackfillPageResult = { done: true, nextPageToken: null, committed: 1 };

let scheduler: BackfillScheduler | null = null;
afterEach(() => scheduler?.stop());

function setUp(
  runPage: (task: BackfillTask) => Promise<BackfillPageResult>,
  initial = new ScriptedActivity(),
) {
  const clock = new ManualClock();
  const lines: string[] = [];
  const log: Logger = {
    debug: () => undefined,
    info: (message) => lines.push(message),
    warn: (message) => lines.push(message),
    error: (message) => lines.push(message),
  };
  const pages: string[] = [];
  scheduler = new BackfillScheduler({
    bus: initial,
    clock,
    logger: log,
    runPage: (task) => {
      pages.push("mailboxId" in task ? `${task.mailboxId}@${task.pageToken ?? "first"}` : task.kind);
      return runPage(task);
    },
  });
  scheduler.start();
  return { clock, lines, pages, bus: initial, scheduler };
}

const settle = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

describe("the gate", () => {
  it("parks a task enqueued at start and runs it when the lockout ends, with no new event", async () => {
    const { clock, lines, pages, scheduler } = setUp(async () => DONE);
    scheduler.enqueue(fill("inbox"));
    expect(lines).toEqual([
      "[backfill] enqueue kind=window_fill acct=account- mailbox=inbox queued=1",
      "[backfill] parked: startup-lockout(30s left) pendingTasks=1",
    ]);
    clock.advance(29_999);
    expect(pages).toEqual([]);
    clock.advance(1);
    await settle();
    expect(pages).toEqual(["inbox@first"]);
    expect(lines).toContain("[backfill] page kind=window_fill acct=account- committed=1 done=true");
    expect(scheduler.getTaskCount("account-123456789")).toBe(0);
  });

  it("parks while the user works and resumes after 15 s of idleness, logging at most every 30 s", async () => {
    const bus = new ScriptedActivity();
    const { clock, lines, pages, scheduler } = setUp(async () => DONE, bus);
    clock.advance(40_000);
    bus.set("active");
    scheduler.enqueue(fill("a"));
    scheduler.enqueue(fill("b"));
    expect(lines.filter((line) => line.startsWith("[backfill] parked"))).toEqual([
      "[backfill] parked: user-active pendingTasks=1",
    ]);
    clock.advance(5_000);
    bus.set("idle");
    clock.advance(14_999);
    await settle();
    expect(pages).toEqual([]);
    clock.advance(1);
    await settle();
    clock.advance(100);
    await settle();
    expect(pages).toEqual(["a@first", "b@first"]);
  });

  it.each([
    ["the device is offline", "idle", false, 20_000, "network-gate"],
    ["idle for 5 s of the 15", "idle", true, 5_000, "deep-idle(10s left)"],
  ] as const)("names why it parks when %s", (_name, state, online, idleFor, reason) => {
    const clock = new ManualClock();
    const lines: string[] = [];
    const bus = new ScriptedActivity("active");
    scheduler = new BackfillScheduler({
      bus,
      clock,
      runPage: async () => DONE,
      shouldProceedForNetwork: () => online,
      logger: {
        debug: () => undefined,
        info: (line) => lines.push(line),
        warn: () => undefined,
        error: () => undefined,
      },
    });
    scheduler.start();
    clock.advance(30_000);
    bus.set(state);
    clock.advance(idleFor);
    scheduler.enqueue(fill("inbox"));
    expect(lines.at(-1)).toBe(`[backfill] parked: ${reason} pendingTasks=1`);
  });

  it("keeps a task with its next page token and runs that page 100 ms later", async () => {
    const results = [{ done: false, nextPageToken: "p2", committed: 50 }, DONE];
    const { clock, pages, scheduler } = setUp(
      async () => results.shift() ?? DONE,
      new ScriptedActivity("background"),
    );
    scheduler.enqueue(fill("inbox"));
    clock.advance(30_000);
    await settle();
    clock.advance(99);
    await settle();
    expect(pages).toEqual(["inbox@first"]);
    clock.advance(1);
    await settle();
    expect(pages).toEqual(["inbox@first", "inbox@p2"]);
  });
});

describe("failures", () => {
  it("waits at most 5 minutes for a quota error asking for 10", async () => {
    let calls = 0;
    const { clock, lines, pages, scheduler } = setUp(async () => {
      calls += 1;
      if (calls === 1) throw new AdapterError("quota", "slow down", { retryAfterMs: 600_000 });
      return DONE;
    }, new ScriptedActivity("background"));
    scheduler.enqueue(fill("inbox"));
    clock.advance(30_000);
    await settle();
    expect(lines).toContain(
      "[backfill] page error kind=window_fill acct=account- attempt=1/5 retryIn=300s: slow down",
    );
    clock.advance(299_999);
    await settle();
    expect(pages).toHaveLength(1);
    clock.advance(1);
    await settle();
    expect(pages).toHaveLength(2);
  });

  it.each([
    [
      "an auth error at once",
      () => new AdapterError("auth", "token revoked"),
      1,
      "[backfill] task dropped (auth) kind=window_fill acct=account-: token revoked",
    ],
    [
      "any other error after five attempts",
      () => new AdapterError("transient", "server busy"),
      5,
      "[backfill] task dropped (exhausted 5 attempts) kind=window_fill acct=account-: server busy",
    ],
  ])("drops the task on %s and runs the next one", async (_name, failure, attempts, line) => {
    const { clock, lines, pages, scheduler } = setUp(async (task) => {
      if ("mailboxId" in task && task.mailboxId === "bad") throw failure();
      return DONE;
    }, new ScriptedActivity("background"));
    scheduler.enqueue(fill("bad"));
    scheduler.enqueue(fill("good"));
    clock.advance(30_000);
    for (let i = 0; i < 6; i++) {
      await settle();
      clock.advance(300_000);
    }
    await settle();
    expect(pages).toEqual([...Array<string>(attempts).fill("bad@first"), "good@first"]);
    expect(lines).toContain(line);
  });
});

describe("handlers and queries", () => {
  it("runs a kind through its registered handler and reports running work to subscribers", async () => {
    const { clock, pages, scheduler } = setUp(async () => DONE, new ScriptedActivity("background"));
    const seen: boolean[] = [];
    let release!: () => void;
    scheduler.registerHandler(
      "search_index",
      () => new Promise<BackfillPageResult>((resolve) => (release = () => resolve(DONE))),
    );
    const unsubscribe = scheduler.subscribe(() => seen.push(scheduler.isRunning("a1")));
    scheduler.enqueue({ kind: "search_index", accountId: "a1", pass: "bodies" });
    expect(scheduler.hasTask("a1", (task) => task.kind === "search_index")).toBe(true);
    clock.advance(30_000);
    await settle();
    expect(scheduler.isRunning("a1")).toBe(true);
    release();
    await settle();
    unsubscribe();
    expect(pages).toEqual([]);
    // Told when queued, while the page runs, and once it finished.
    expect([seen[0], seen.includes(true), seen.at(-1)]).toEqual([false, true, false]);
    expect(scheduler.getTaskCount("a1")).toBe(0);
  });
});
