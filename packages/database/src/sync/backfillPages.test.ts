import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import type { BackfillTask, EnvelopePriority } from "@corvanta/core/sync/backfill/backfillTask";
import type { FetchOptions } from "@corvanta/core/models/sync";
import { stubOf } from "@corvanta/core/testing/fakeEmailAdapter";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { openSyncTestBed, type SyncTestBed } from "../testing/syncTestBed";

const DAY = 86_400_000;
let host: HostHarness;
let bed: SyncTestBed;
let walks: string[];
let envelopeTasks: { ids: string[]; priority: EnvelopePriority }[];

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  bed = await openSyncTestBed(host);
  walks = [];
  envelopeTasks = [];
  bed.engine.setFolderIdHooks({
    onEnqueueFolderIdWalk: (accountId, mailboxId) => walks.push(`${accountId}/${mailboxId}`),
    hasFolderIdWalkQueued: (accountId, mailboxId) => walks.includes(`${accountId}/${mailboxId}`),
    onEnqueueEnvelopeHydrate: (_accountId, ids, priority) => envelopeTasks.push({ ids, priority }),
  });
  await bed.engine.bootstrapFirstPage("a1");
});
afterEach(() => bed.close());

/** One message a day, the newest received yesterday. */
function seedDays(count: number, prefix = "d"): void {
  for (let day = 1; day <= count; day++)
    bed.adapter.server.put(
      bed.adapter.server.newEmail({
        id: `${prefix}${day}`,
        mailboxIds: ["inbox"],
        subject: `Day ${day}`,
        receivedAt: new Date(bed.clock.now() - day * DAY),
        size: 1000,
      }),
    );
}

/** Runs a task page by page, as the scheduler would. */
async function runToEnd(task: BackfillTask): Promise<number> {
  let pages = 0;
  for (let current = task; ;) {
    const result = await bed.engine.runBackfillPage(current);
    pages += 1;
    if (result.done) return pages;
    current = { ...current, pageToken: result.nextPageToken } as BackfillTask;
  }
}

const windowFill = (cutoffDays: number, beforeAt?: number): BackfillTask => ({
  kind: "window_fill",
  accountId: "a1",
  mailboxId: "inbox",
  pageToken: null,
  cutoffAt: bed.clock.now() - cutoffDays * DAY,
  ...(beforeAt === undefined ? {} : { beforeAt }),
});

describe("window fill", () => {
  it.each([
    ["an adapter that honours the cut-off", false],
    ["an adapter that ignores it", true],
  ])("stops at the cut-off and records it, for %s", async (_name, ignoresCutoff) => {
    seedDays(130);
    if (ignoresCutoff)
      bed.adapter.scriptAlways("listMessagesPage", {
        run: async (mailboxId, options) => {
          const all = bed.adapter.server.inMailbox(mailboxId);
          const start = Number(options?.pageToken ?? 0);
          const end = start + (options?.limit ?? 50);
          return {
            stubs: all.slice(start, end).map(stubOf),
            nextPageToken: end < all.length ? String(end) : null,
          };
        },
      });
    const task = windowFill(90);
    await runToEnd(task);
    const stored = await bed.db.emails.listByMailbox("a1", "inbox", { limit: 500 });
    expect(stored).toHaveLength(90);
    expect(Math.min(...stored.map((row) => row.receivedAt))).toBeGreaterThanOrEqual(
      task.kind === "window_fill" ? task.cutoffAt : 0,
    );
    expect(await bed.db.mailboxes.getBackfilledThroughAt("a1", "inbox")).toBe(
      task.kind === "window_fill" ? task.cutoffAt : null,
    );
    expect(bed.bodies.filter((body) => body.emailId.startsWith("d")).map((body) => body.priority)).toEqual(
      stored.map((row) => -row.receivedAt),
    );
  });

  it("asks for 50 at a time, below the resume mark on the first page only", async () => {
    seedDays(120);
    const mark = bed.clock.now() - 30.5 * DAY;
    await runToEnd(windowFill(90, mark));
    const calls = bed.adapter.callsOf("listMessagesPage").map(([, options]) => options as FetchOptions);
    expect(calls.map((options) => [options.limit, options.pageToken, options.receivedBefore])).toEqual([
      [50, undefined, mark],
      [50, "50", undefined],
    ]);
  });

  it("takes one page of 50 from an adapter that cannot page, and records no depth", async () => {
    seedDays(80);
    Object.defineProperty(bed.adapter, "listMessagesPage", { value: undefined });
    expect(await runToEnd(windowFill(90))).toBe(1);
    expect(bed.adapter.callsOf("listMessages").at(-1)?.[1]).toMatchObject({ limit: 50 });
    expect(await bed.db.mailboxes.getBackfilledThroughAt("a1", "inbox")).toBeNull();
  });
});

describe("folder-id walk", () => {
  const walk = (pageToken: string | null = null): BackfillTask => ({
    kind: "folder_id_walk",
    accountId: "a1",
    mailboxId: "inbox",
    pageToken,
  });

  it("indexes the folder 500 ids a page, asks for missing envelopes, and stores the cursor only at the end", async () => {
    seedDays(1100);
    await bed.engine.startFolderIdWalk("a1", "inbox");
    expect(walks).toEqual(["a1/inbox"]);
    const first = await bed.engine.runBackfillPage(walk());
    expect(first).toEqual({ done: false, nextPageToken: "500", committed: 500 });
    expect(await bed.db.mailboxes.getFolderQueryState("a1", "inbox")).toEqual({
      queryState: null,
      total: null,
    });
    await runToEnd(walk("500"));
    expect(await bed.db.folderIdIndex.countForMailbox("a1", "inbox")).toBe(1100);
    expect((await bed.db.mailboxes.getFolderQueryState("a1", "inbox")).total).toBe(1100);
    expect(envelopeTasks.every((task) => task.ids.length <= 100 && task.priority === "lookahead")).toBe(true);
    expect(envelopeTasks.flatMap((task) => task.ids)).toHaveLength(1100);
  });

  it("removes memberships the walk did not find, but never after an empty walk", async () => {
    seedDays(3);
    await bed.engine.runBackfillPage({
      kind: "envelope_hydrate",
      accountId: "a1",
      ids: ["d1", "d2", "d3"],
      priority: "visible",
    });
    const members = async () =>
      (await bed.db.emails.listByMailbox("a1", "inbox", { limit: 10 })).map((row) => row.id);
    expect(await members()).toEqual(["d1", "d2", "d3"]);

    bed.adapter.scriptAlways("listFolderIdsPage", {
      result: { ids: [], nextPageToken: null, queryState: "q1", total: 0 },
    });
    await bed.engine.startFolderIdWalk("a1", "inbox");
    await bed.engine.runBackfillPage(walk());
    expect(await members()).toEqual(["d1", "d2", "d3"]);
    expect(bed.logged("folder-id walk indexed nothing — not reconciling")).toHaveLength(1);

    bed.adapter.server.remove("d2");
    bed.adapter.scriptAlways("listFolderIdsPage", null);
    walks = [];
    await bed.engine.startFolderIdWalk("a1", "inbox");
    await bed.engine.runBackfillPage(walk());
    expect(await members()).toEqual(["d1", "d3"]);
    expect(bed.logged("folder-id walk reconciled stale membership")).toHaveLength(1);
  });

  it("does not restart a walk already queued when a refresh finds no cursor", async () => {
    seedDays(3);
    await bed.engine.startFolderIdWalk("a1", "inbox");
    await bed.db.folderIdIndex.upsertPage("a1", "inbox", [{ emailId: "d1", sortReceivedAt: 1 }], 1);
    await bed.engine.refreshFolderIds("a1", "inbox");
    expect(walks).toEqual(["a1/inbox"]);
    expect(await bed.db.folderIdIndex.countForMailbox("a1", "inbox")).toBe(1);
  });
});

describe("folder-id refresh", () => {
  beforeEach(async () => {
    seedDays(3);
    await bed.engine.runBackfillPage({
      kind: "folder_id_walk",
      accountId: "a1",
      mailboxId: "inbox",
      pageToken: null,
    });
    await bed.engine.runBackfillPage({
      kind: "envelope_hydrate",
      accountId: "a1",
      ids: ["d1", "d2", "d3"],
      priority: "visible",
    });
    envelopeTasks = [];
  });
  const members = async () =>
    (await bed.db.emails.listByMailbox("a1", "inbox", { limit: 10 })).map((row) => row.id);

  it("keeps a message the delta reports both removed and added, and drops one only removed", async () => {
    bed.adapter.scriptAlways("getFolderIdChanges", {
      result: {
        added: [
          { emailId: "d1", sortReceivedAt: 5 },
          { emailId: "n1", sortReceivedAt: 6 },
        ],
        removed: ["d1", "d3"],
        newQueryState: "q9",
        requiresRestart: false,
      },
    });
    await bed.engine.refreshFolderIds("a1", "inbox");
    expect(await members()).toEqual(["d1", "d2"]);
    expect(envelopeTasks).toEqual([{ ids: ["n1"], priority: "visible" }]);
    expect((await bed.db.mailboxes.getFolderQueryState("a1", "inbox")).queryState).toBe("q9");
  });

  it("answers pushes during a refresh with exactly one trailing refresh", async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    bed.adapter.script("getFolderIdChanges", { until: held });
    const first = bed.engine.refreshFolderIds("a1", "inbox");
    await new Promise((resolve) => setTimeout(resolve, 20));
    const second = bed.engine.refreshFolderIds("a1", "inbox");
    const third = bed.engine.refreshFolderIds("a1", "inbox");
    release();
    await Promise.all([first, second, third]);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(bed.adapter.callsOf("getFolderIdChanges")).toHaveLength(2);
  });

  it("starts a new walk when the server asks for a restart", async () => {
    bed.adapter.server.forgetHistory();
    bed.adapter.scriptAlways("getFolderIdChanges", {
      result: { added: [], removed: [], newQueryState: "x", requiresRestart: true },
    });
    await bed.engine.refreshFolderIds("a1", "inbox");
    expect(walks).toEqual(["a1/inbox"]);
    expect(await bed.db.folderIdIndex.countForMailbox("a1", "inbox")).toBe(0);
  });
});
