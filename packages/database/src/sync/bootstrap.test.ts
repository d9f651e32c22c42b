import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import { registerNewMailNotifier } from "@corvanta/core/sync/newMailNotifier";
import { defined } from "@corvanta/core/testing/defined";
import { stubOf } from "@corvanta/core/testing/fakeEmailAdapter";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { emailRow, mailboxRow } from "../testing/mailStoreFixtures";
import { openSyncTestBed, seedInbox, type SyncTestBed } from "../testing/syncTestBed";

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

const inboxIds = async () =>
  (await bed.db.emails.listByMailbox("a1", "inbox", { limit: 100 })).map((row) => row.id);

describe("bootstrapFirstPage", () => {
  it("stores the inbox's first 25 envelopes once for two concurrent calls, with bodies for the newest 5", async () => {
    seedInbox(bed.adapter, 30);
    await Promise.all([bed.engine.bootstrapFirstPage("a1"), bed.engine.bootstrapFirstPage("a1")]);
    expect(bed.adapter.callsOf("listMessages")).toEqual([["inbox", expect.objectContaining({ limit: 25 })]]);
    expect(await inboxIds()).toHaveLength(25);
    expect(bed.bodies.map((body) => body.emailId)).toEqual(["m30", "m29", "m28", "m27", "m26"]);
    expect((await bed.db.mailboxes.listForAccount("a1")).map((row) => row.role)).toContain("trash");
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "idle", lastError: null });
    expect(bed.engine.getStatus("a1")?.lastSyncedAt?.getTime()).toBe(bed.clock.now());
  });

  it("files envelopes that name no folder in the inbox", async () => {
    seedInbox(bed.adapter, 2);
    bed.adapter.script("listMessages", {
      run: async (mailboxId, options) => {
        const emails = bed.adapter.server.inMailbox(mailboxId).slice(0, options?.limit);
        return emails.map((email) => ({ ...stubOf(email), mailboxIds: [] }));
      },
    });
    await bed.engine.bootstrapFirstPage("a1");
    expect(await inboxIds()).toEqual(["m2", "m1"]);
  });

  it("ends idle with no rows for an account without an inbox", async () => {
    bed.adapter.server.mailboxes.delete("inbox");
    await bed.engine.bootstrapFirstPage("a1");
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "idle" });
    expect(await bed.db.emails.countForAccount("a1")).toBe(0);
    expect(bed.adapter.callsOf("listMessages")).toHaveLength(0);
  });

  it("publishes a failure and rejects with it; an abort goes back to idle", async () => {
    const failure = new AdapterError("transient", "server busy");
    bed.adapter.script("getMailboxes", { error: failure }, { error: new AdapterError("aborted", "stopped") });
    await expect(bed.engine.bootstrapFirstPage("a1")).rejects.toBe(failure);
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "error", lastError: "server busy" });
    await expect(bed.engine.bootstrap("a1")).resolves.toBeUndefined();
    expect(bed.engine.getStatus("a1")?.state).toBe("idle");
  });

  it("fails with an auth error for an account without an adapter", async () => {
    await expect(bed.engine.bootstrapFirstPage("nobody")).rejects.toMatchObject({
      category: "auth",
      provider: "unknown",
      message: "bootstrapFirstPage: no adapter for account nobody",
    });
    expect(bed.engine.getStatus("nobody")?.state).toBe("auth_required");
  });

  it.each([
    ["circuit open", "auth_required", { needsReconnect: false, locked: false, hasAdapter: true }],
    ["quota cooldown", "idle", { needsReconnect: false, locked: false, hasAdapter: true }],
    ["not eligible", "auth_required", { needsReconnect: true, locked: false, hasAdapter: true }],
    ["not eligible", "idle", { needsReconnect: false, locked: true, hasAdapter: true }],
  ] as const)("gated (%s) publishes %s", async (gate, state, accountState) => {
    bed.close();
    bed = await openSyncTestBed(host, { deps: () => ({ getAccountState: () => accountState }) });
    const error =
      gate === "circuit open"
        ? new AdapterError("auth", "rejected")
        : new AdapterError("quota", "slow", { retryAfterMs: 60_000 });
    if (gate !== "not eligible") {
      bed.adapter.scriptAlways("getChanges", { error });
      for (let i = 0; i < 5; i++) await bed.engine.pullChanges("a1");
    }
    await bed.engine.bootstrapFirstPage("a1");
    expect(bed.logged(`bootstrapFirstPage gated (${gate})`)).toHaveLength(1);
    expect(bed.engine.getStatus("a1")?.state).toBe(state);
    expect(bed.adapter.callsOf("getMailboxes")).toHaveLength(0);
  });
});

describe("mailbox refresh", () => {
  it("upserts the server's folders and deletes those it no longer lists", async () => {
    await bed.db.mailboxes.upsert(mailboxRow("old"));
    await bed.engine.bootstrapFirstPage("a1");
    const ids = (await bed.db.mailboxes.listForAccount("a1")).map((row) => row.id).sort();
    expect(ids).toEqual(["archive", "drafts", "inbox", "sent", "spam", "trash"]);
  });

  it("never trusts an empty folder list: folders and memberships stay", async () => {
    await bed.db.mailboxes.upsertMany([mailboxRow("inbox", { role: "inbox" }), mailboxRow("work")]);
    await bed.db.commitEnvelopes("a1", null, [emailRow("kept")], [["inbox", "work"]]);
    bed.adapter.script("getMailboxes", { result: [] });
    await bed.engine.bootstrapOrPull("a1");
    expect((await bed.db.mailboxes.listForAccount("a1")).map((row) => row.id).sort()).toEqual([
      "inbox",
      "work",
    ]);
    expect(await bed.db.emailMailboxes.listMembership("a1", "kept")).toEqual(["inbox", "work"]);
  });
});

describe("bootstrapOrPull and bootstrapAll", () => {
  it("bootstraps an empty account and pulls one with cached mail", async () => {
    seedInbox(bed.adapter, 2);
    await bed.engine.bootstrapOrPull("a1");
    expect(bed.adapter.callsOf("listMessages")).toHaveLength(1);
    expect(bed.adapter.callsOf("getChanges")).toHaveLength(0);
    await bed.engine.bootstrapOrPull("a1");
    expect(bed.adapter.callsOf("listMessages")).toHaveLength(1);
    expect(bed.adapter.callsOf("getChanges")).toHaveLength(1);
    expect(bed.adapter.callsOf("getMailboxes")).toHaveLength(2);
  });

  it("goes on past an account that fails", async () => {
    bed.close();
    bed = await openSyncTestBed(host, { accounts: ["a2", "a3", "a4"] });
    await bed.db.commitEnvelopes("a1", null, [emailRow("cached")], [["x"]]);
    bed.adapter.script("getMailboxes", { error: new Error("broken") });
    await bed.engine.bootstrapAll(["a1", "a2", "a3", "a4"]);
    expect(bed.logged("bootstrapAll worker: a1 failed:")).toHaveLength(1);
    for (const id of ["a2", "a3", "a4"]) expect(bed.engine.getStatus(id)?.state).toBe("idle");
  });
});

describe("role folders, orphans and catch-up", () => {
  it("loads a role folder's window into the focused folder and queues every body", async () => {
    await bed.engine.bootstrapFirstPage("a1");
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "s1", mailboxIds: [] }));
    bed.adapter.script("listMessages", {
      run: () => [stubOf(defined(bed.adapter.server.messages.get("s1")))],
    });
    await bed.engine.hydrateRoleFolder("a1", "sent");
    expect(bed.adapter.callsOf("listMessages").at(-1)).toEqual([
      "sent",
      expect.objectContaining({ limit: 250 }),
    ]);
    expect(await bed.db.emailMailboxes.listMembership("a1", "s1")).toEqual(["sent"]);
    expect(bed.bodies.map((body) => body.emailId)).toEqual(["s1"]);
  });

  it("re-files, drops or keeps orphans by the provider's answer only", async () => {
    await bed.db.commitEnvelopes(
      "a1",
      null,
      ["filed", "nowhere", "gone", "flaky"].map((id) => emailRow(id)),
      [[], [], [], []],
    );
    await bed.engine.bootstrapFirstPage("a1");
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "filed", mailboxIds: ["archive"] }));
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "nowhere", mailboxIds: [] }));
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "flaky", mailboxIds: ["inbox"] }));
    bed.adapter.script("getEmail", {}, {}, {}, { error: new AdapterError("transient", "timeout") });
    await bed.engine.healOrphanedEnvelopes("a1", ["filed", "nowhere", "gone", "flaky"]);
    expect(await bed.db.emailMailboxes.listMembership("a1", "filed")).toEqual(["archive"]);
    expect(await bed.db.emails.get("a1", "nowhere")).toBeNull();
    expect(await bed.db.emails.get("a1", "gone")).toBeNull();
    expect(await bed.db.emails.get("a1", "flaky")).not.toBeNull();
    expect(bed.logged("could not re-file flaky on a1")).toHaveLength(1);
    expect(bed.logged("healed orphaned envelopes")[0]?.data).toEqual({
      candidates: 4,
      refiled: 1,
      dropped: 2,
      failed: 1,
    });
  });

  it("sweeps orphans once per run after the first successful pull", async () => {
    await bed.db.commitEnvelopes("a1", null, [emailRow("lost")], [[]]);
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "lost", mailboxIds: ["inbox"] }));
    await bed.engine.pullChanges("a1");
    await bed.engine.pullChanges("a1");
    expect(bed.adapter.callsOf("getEmail").map(([id]) => id)).toEqual(["lost"]);
    expect(await bed.db.emailMailboxes.listMembership("a1", "lost")).toEqual(["inbox"]);
  });

  it("queues bodies stored without fetching, newest first, in pages", async () => {
    const rows = [1, 2, 3, 4, 5].map((i) => emailRow(`u${i}`, { receivedAt: i * 1_000, size: i }));
    await bed.db.commitEnvelopes(
      "a1",
      "x",
      rows,
      rows.map(() => []),
    );
    const batches: number[] = [];
    const queued = await bed.engine.seedBodyHydrationCatchUp({
      minReceivedAt: 2_000,
      limit: 50,
      batchSize: 2,
      yieldBetweenBatches: async () => void batches.push(bed.bodies.length),
    });
    expect(queued).toBe(4);
    expect(bed.bodies.map((body) => [body.emailId, body.priority])).toEqual([
      ["u5", -5_000],
      ["u4", -4_000],
      ["u3", -3_000],
      ["u2", -2_000],
    ]);
    expect(batches).toEqual([2, 4]);
  });
});

describe("seams", () => {
  it("tells the registered new-mail notifier when no callback is given, and forwards body clicks", async () => {
    bed.close();
    bed = await openSyncTestBed(host, { deps: () => ({ onNewEmails: undefined }) });
    const notified: string[] = [];
    registerNewMailNotifier({
      onNewEmails: (_, stubs) => void notified.push(...stubs.map((stub) => stub.id)),
    });
    await bed.engine.pullChanges("a1");
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "n1", mailboxIds: ["inbox"] }));
    await bed.engine.pullChanges("a1");
    expect(notified).toEqual(["n1"]);
    bed.engine.prioritizeBody("a1", "n1");
    expect(bed.prioritized).toEqual(["a1/n1"]);
  });
});
