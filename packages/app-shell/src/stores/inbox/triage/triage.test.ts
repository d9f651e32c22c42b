import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { addAccount, emailRow, mailboxRow } from "@corvanta/database/testing/mailStoreFixtures";
import {
  type MutationTestBed,
  openMutationTestBed,
  seedMailbox,
} from "@corvanta/database/testing/mutationTestBed";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { resetMutationRunnerRegistry } from "@corvanta/core/sync/mutations/runnerRegistry";

import { inboxStoreInitialState, useInboxStore } from "../../inboxStore";
import { hiddenEmailKey } from "../hiddenEmails";
import { CHUNK, MIN_DISPLAY_MS } from "./bulkDelete";

let host: HostHarness;
let bed: MutationTestBed;
const store = () => useInboxStore.getState();

function account(id: string, provider: StoredAccount["provider"] = "imap"): StoredAccount {
  return {
    id,
    provider,
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
  };
}

/** Puts the account in the store without the start-up neighbours (no engine, no persister). */
function connect(id: string, provider: StoredAccount["provider"] = "imap"): void {
  useInboxStore.setState((state) => ({
    accounts: [
      ...state.accounts,
      {
        account: account(id, provider),
        adapter: new FakeEmailAdapter({ accountId: id }),
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
      },
    ],
  }));
}

async function membership(accountId: string, id: string): Promise<string[]> {
  return bed.db.emailMailboxes.listMembership(accountId, id);
}

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  bed = await openMutationTestBed(host);
  registerDatabase(bed.db);
  connect("a1");
  useInboxStore.setState({ account: account("a1") });
});
afterEach(() => {
  bed.close();
  resetDatabase();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("selection after a removal", () => {
  // One thread t of four messages, t1 oldest; t3 also sits in the trash.
  beforeEach(async () => {
    await seedMailbox(
      bed.db,
      [1, 2, 3, 4].map((n) => emailRow(`t${n}`, { threadId: "t", receivedAt: n * 1_000 })),
      { t1: ["inbox"], t2: ["inbox"], t3: ["trash"], t4: ["inbox"] },
    );
  });

  const openThread = (focus: string, selected: string) =>
    useInboxStore.setState({
      focusedMailboxId: focus,
      focusedAccountIdOfMailbox: "a1",
      selectedThreadId: "t",
      selectedThreadAccountId: "a1",
      selectedThreadRefs: [{ accountId: "a1", threadId: "t" }],
      selectedEmailId: selected,
      selectedEmailIds: [selected],
      selectionAnchorId: selected,
      activePane: "reading",
    });

  it.each([
    ["the newest, viewing the inbox: the next older not in the trash", "inbox", "t4", "t2"],
    ["the oldest: the next newer", "inbox", "t1", "t2"],
    ["the newest, viewing the trash: the next older even in the trash", "trash", "t4", "t3"],
  ])("removing %s", async (_case, focus, removed, expected) => {
    openThread(focus, removed);
    await store().archiveEmail(removed, "a1");
    expect(store()).toMatchObject({
      selectedEmailId: expected,
      selectedEmailIds: [expected],
      selectedThreadId: "t",
      selectedThreadAccountId: "a1",
      activePane: "list",
    });
    expect(store().foldersHiddenEmailIds.has(hiddenEmailKey("a1", removed))).toBe(true);
  });

  it.each([
    ["the last row selects the new last row", ["t4", "t2", "t1"], "t1", "t2"],
    ["a middle row selects the row that took its place", ["t4", "t2", "t1"], "t2", "t1"],
    ["the only row clears the selection", ["t4"], "t4", null],
  ])("without a thread, removing %s", async (_case, order, removed, expected) => {
    useInboxStore.setState({
      focusedMailboxId: "inbox",
      focusedAccountIdOfMailbox: "a1",
      currentListOrder: order,
      selectedEmailId: removed,
      selectedEmailIds: [removed],
    });
    await store().trashEmail(removed, "a1");
    expect(store().selectedEmailId).toBe(expected);
    expect(await membership("a1", removed)).toEqual(["trash"]);
  });

  it("leaves an unrelated selection alone and records an explicit move even without an intent", async () => {
    useInboxStore.setState({
      selectedEmailId: "t1",
      selectedEmailIds: ["t1"],
      currentListOrder: ["t4", "t1"],
    });
    await store().moveEmailToMailbox("t4", "inbox", "a1");
    expect(store().selectedEmailId).toBe("t1");
    expect(store().lastMoveTargetMailboxId).toBe("inbox");
    expect(await store().moveToLastTarget()).toBe(true);
  });
});

describe("which account a message id belongs to", () => {
  beforeEach(async () => {
    await addAccount(bed.db, "a2");
    connect("a2");
    await bed.db.mailboxes.upsertMany([
      mailboxRow("INBOX", { role: "inbox" }),
      mailboxRow("INBOX", { accountId: "a2", role: "inbox" }),
    ]);
    await bed.db.emails.insertMany([
      emailRow("1"),
      emailRow("1", { accountId: "a2" }),
      emailRow("only-a2", { accountId: "a2" }),
    ]);
  });

  const starred = async (accountId: string, id: string) =>
    (await bed.db.emails.get(accountId, id))?.isStarred;

  it("stars only the focused account's copy of a repeated id", async () => {
    useInboxStore.setState({ focusedMailboxId: "INBOX", focusedAccountIdOfMailbox: "a2" });
    await store().toggleEmailStarred("1");
    expect([await starred("a1", "1"), await starred("a2", "1")]).toEqual([false, true]);
  });

  it("does nothing for a repeated id with no account in view, and asks the database for a unique one", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await store().toggleEmailStarred("1");
    await store().toggleEmailStarred("only-a2");
    expect([await starred("a1", "1"), await starred("a2", "1"), await starred("a2", "only-a2")]).toEqual([
      false,
      false,
      true,
    ]);
  });
});

describe("providers that cannot purge", () => {
  beforeEach(async () => {
    useInboxStore.setState({ accounts: [] });
    connect("a1", "google");
    await seedMailbox(bed.db, [emailRow("g1")], { g1: ["trash"] });
  });

  it("refuses to empty the trash and trashes instead of deleting", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await store().permanentlyDeleteAllInMailbox("a1", "trash")).toEqual({ count: 0 });
    expect(console.warn).toHaveBeenCalledWith(
      "[permanentlyDeleteAllInMailbox] google cannot purge — refusing to drain trash locally (it would refill on the next sync)",
    );
    await store().permanentlyDeleteEmail("g1", "a1");
    expect(await bed.db.emails.get("a1", "g1")).not.toBeNull();
  });
});

describe("a permanent delete before the mutation runner exists", () => {
  it("queues the delete, removes the row with a tombstone, and a later sync does not bring it back", async () => {
    resetMutationRunnerRegistry();
    await seedMailbox(bed.db, [emailRow("p1", { isRead: false })], { p1: ["trash"] });
    await bed.db.mailboxes.recomputeCounts("a1", ["trash"]);
    await store().permanentlyDeleteEmail("p1", "a1");

    const queued = await bed.db.pendingActions.listPending("a1");
    expect(queued.map((row) => [row.op, row.payload])).toEqual([["permanent_delete", { emailIds: ["p1"] }]]);
    expect(await bed.db.emails.get("a1", "p1")).toBeNull();
    expect([...(await bed.db.emails.listDeleteTombstoned("a1", ["p1"]))]).toEqual(["p1"]);
    expect((await bed.db.mailboxes.listForAccount("a1")).find((row) => row.id === "trash")?.totalCount).toBe(
      0,
    );

    // The server still lists it until the queued delete runs: the sync must not restore it.
    await bed.db.commitEnvelopes("a1", "trash", [emailRow("p1")], [["trash"]]);
    expect(await bed.db.emails.get("a1", "p1")).toBeNull();
  });
});

describe("emptying a folder", () => {
  it("queues chunks of 200 before deleting, tombstones what it deleted and holds the overlay", async () => {
    const ids = Array.from({ length: 2_500 }, (_, n) => `x${String(n).padStart(4, "0")}`);
    await seedMailbox(
      bed.db,
      ids.map((id, n) => emailRow(id, { receivedAt: 10_000 + n })),
      Object.fromEntries(ids.map((id) => [id, ["trash"]])),
    );
    const pages = vi.spyOn(bed.db.emails, "listByMailbox");
    const enqueue = vi.spyOn(bed.db.pendingActions, "enqueue");
    useInboxStore.setState({
      selectedEmailId: "x0001",
      selectedEmailIds: ["x0001"],
      selectionAnchorId: "x0001",
    });
    const started = Date.now();
    await bed.queue.start();
    expect(await store().permanentlyDeleteAllInMailbox("a1", "trash")).toEqual({ count: 2_500 });
    expect(pages).toHaveBeenCalledTimes(3);
    expect(enqueue).toHaveBeenCalledTimes(13);
    const chunks = enqueue.mock.calls.map(
      ([input]) => (input.payload as { emailIds: string[] }).emailIds.length,
    );
    expect(Math.max(...chunks)).toBe(CHUNK);
    expect(store().selectedEmailId).toBeNull();
    expect(await bed.db.emails.countForAccount("a1")).toBe(0);
    expect((await bed.db.emails.listDeleteTombstoned("a1", ids)).size).toBe(2_500);
    await vi.waitFor(() => expect(store().bulkDeleteProgress).toBeNull(), { timeout: 10_000 });
    expect(Date.now() - started).toBeGreaterThanOrEqual(MIN_DISPLAY_MS);
    expect(store().toasts[0]?.message).toBe("Cleaned up 2500 messages");
  });

  it("counts nothing queued as a failure: rows kept, selection restored, no success toast", async () => {
    await seedMailbox(bed.db, [emailRow("s1")], { s1: ["trash"] });
    vi.spyOn(bed.db.pendingActions, "enqueue").mockResolvedValue(null as unknown as number);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    useInboxStore.setState({ selectedEmailId: "s1", selectedEmailIds: ["s1"], selectionAnchorId: "s1" });
    expect(await store().permanentlyDeleteAllInMailbox("a1", "trash")).toEqual({ count: 0 });
    expect(await bed.db.emails.get("a1", "s1")).not.toBeNull();
    expect(store()).toMatchObject({
      selectedEmailId: "s1",
      selectedEmailIds: ["s1"],
      bulkDeleteProgress: null,
    });
    expect(store().toasts).toEqual([]);
  });
});

describe("snooze", () => {
  beforeEach(async () => {
    await seedMailbox(bed.db, [emailRow("z1", { receivedAt: 2_000 }), emailRow("z2")], {
      z1: ["inbox"],
      z2: ["inbox"],
    });
    useInboxStore.setState({
      selectedEmailId: "z1",
      selectedEmailIds: ["z1"],
      selectionAnchorId: "z1",
      activePane: "reading",
    });
  });

  it("keeps the selection untouched when the snoozed message is not selected", async () => {
    const before = store().selectedEmailIds;
    await store().snoozeEmails(["z2"], new Date(Date.now() + 3_600_000), "a1");
    expect((await bed.db.emails.get("a1", "z2"))?.snoozedUntil).toBeGreaterThan(Date.now());
    expect(store().selectedEmailIds).toBe(before);
    expect(store().activePane).toBe("reading");
  });

  it("takes a snoozed selected message out of the selection, and waking leaves the selection alone", async () => {
    await store().snoozeEmails(["z1"], new Date(Date.now() + 3_600_000), "a1");
    expect(store()).toMatchObject({ selectedEmailId: null, selectedEmailIds: [], activePane: "list" });
    useInboxStore.setState({ selectedEmailId: "z2", selectedEmailIds: ["z2"] });
    await store().snoozeEmails(["z1"], null, "a1");
    expect((await bed.db.emails.get("a1", "z1"))?.snoozedUntil ?? null).toBeNull();
    expect(store().selectedEmailId).toBe("z2");
  });
});

describe("thread flags", () => {
  it("flags every member of the thread and queues one operation per thread", async () => {
    await seedMailbox(
      bed.db,
      [emailRow("r1", { threadId: "rt" }), emailRow("r2", { threadId: "rt" }), emailRow("other")],
      { r1: ["inbox"], r2: ["archive"], other: ["inbox"] },
    );
    const enqueue = vi.spyOn(bed.db.pendingActions, "enqueue");
    await store().flagReplyLater([{ accountId: "a1", threadId: "rt" }, "unknown-thread"]);
    const flags = await Promise.all(["r1", "r2", "other"].map((id) => bed.db.emails.get("a1", id)));
    expect(flags.map((row) => row?.replyLater)).toEqual([true, true, false]);
    expect(enqueue.mock.calls.map(([input]) => [input.op, input.payload])).toEqual([
      ["set_reply_later", { threadId: "rt", value: true }],
    ]);
  });

  it.each([
    ["Reply Later", () => store().flagReplyLater([{ accountId: "a1", threadId: "rt" }])],
    ["Pinned", () => store().flagPinned([{ accountId: "a1", threadId: "rt" }])],
  ])(
    "writes %s on a thread's messages as one change, which the reads of messages hear once",
    async (_, press) => {
      await seedMailbox(
        bed.db,
        [
          emailRow("r1", { threadId: "rt" }),
          emailRow("r2", { threadId: "rt" }),
          emailRow("r3", { threadId: "rt" }),
        ],
        { r1: ["inbox"], r2: ["inbox"], r3: ["archive"] },
      );
      const changes: string[][] = [];
      const unsubscribe = bed.db.events.subscribe((event) => {
        if (event.kind === "emails") changes.push([...(event.ids ?? [])].sort());
      });
      await press();
      unsubscribe();
      expect(changes).toEqual([["r1", "r2", "r3"]]);
    },
  );
});
