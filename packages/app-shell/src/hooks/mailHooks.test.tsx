// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import type { EmailRow } from "@corvanta/database/repositories/emailRow";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openTestMailStore,
} from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { VIEW_IDS } from "../lib/unifiedViews";
import { hiddenEmailKey } from "../stores/inbox/hiddenEmails";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { renderHookOver, type RenderedHook } from "../testing/renderWithStore";
import { HIDE_BACKSTOP_TTL_MS, useFolderEmails } from "./useFolderEmails";
import { type FolderRow, toFolderRow } from "./folderRows";
import { useFolderRows } from "./useFolderRows";
import { useMailboxes } from "./useMailboxes";
import { useMailboxesForAccount, useStarredEmailsAcrossAccounts } from "./useMailReads";
import { useUnifiedFolderRows } from "./useUnifiedFolderRows";
import { storedAccount } from "../testing/bootstrapFixtures";

let host: HostHarness;
let db: Database;
let mounted: RenderedHook<unknown>[] = [];

const account = (id: string): StoredAccount => storedAccount(id);

function connect(...ids: string[]): void {
  useInboxStore.setState({
    accounts: ids.map((id) => ({
      account: account(id),
      adapter: null,
      syncSkipUntil: null,
      capabilities: { mail: true, calendar: false, contacts: false },
    })),
  });
}

/** Envelopes in one folder, with the folder's id index as a walk leaves it. */
async function seedFolder(accountId: string, mailboxId: string, rows: EmailRow[]): Promise<void> {
  await db.emails.insertMany(rows);
  await db.emailMailboxes.setMembershipsBatch(
    accountId,
    rows.map((row) => ({ emailId: row.id, mailboxIds: [mailboxId] })),
  );
  await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
}

function render<T>(useHook: () => T): RenderedHook<T> {
  const hook = renderHookOver(db, useHook);
  mounted.push(hook);
  return hook;
}

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  await addAccount(db, "a1");
});
afterEach(() => {
  for (const hook of mounted) hook.unmount();
  mounted = [];
  resetDatabase();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("useFolderRows", () => {
  it("answers a burst of 100 change events during a query with exactly one more query", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder("a1", "inbox", [emailRow("m1")]);
    const page = db.emails.listFolderRowsPage.bind(db.emails);
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const reads = vi.spyOn(db.emails, "listFolderRowsPage").mockImplementation(async (...args) => {
      if (reads.mock.calls.length === 1) await held;
      return page(...args);
    });
    const hook = render(() => useFolderRows("a1", "inbox"));
    await vi.waitFor(() => expect(reads).toHaveBeenCalledTimes(1));
    for (let n = 0; n < 100; n++) db.events.emit({ kind: "emails", accountId: "a1" });
    db.events.emit({ kind: "emails", accountId: "other-account" });
    await act(async () => release());
    await vi.waitFor(() => expect(hook.current().loading).toBe(false));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(reads).toHaveBeenCalledTimes(2);
    expect(hook.current().rows.map((row) => row.emailId)).toEqual(["m1"]);
  });

  it("shows a placeholder for an indexed id whose envelope is not stored yet", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder("a1", "inbox", [emailRow("m1", { receivedAt: 5_000 })]);
    await db.folderIdIndex.upsertPage("a1", "inbox", [{ emailId: "later", sortReceivedAt: 9_000 }], 1);
    const hook = render(() => useFolderRows("a1", "inbox"));
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(2));
    expect(hook.current().rows.map((row) => [row.kind, row.emailId])).toEqual([
      ["placeholder", "later"],
      ["envelope", "m1"],
    ]);
  });

  it("pages by appending after the last row, one page at a time, and re-reads all loaded rows on a change naming no messages", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder(
      "a1",
      "inbox",
      Array.from({ length: 450 }, (_, n) => emailRow(`m${n}`, { receivedAt: 1_000_000 - n * 10 })),
    );
    const reads = vi.spyOn(db.emails, "listFolderRowsPage");
    const hook = render(() => useFolderRows("a1", "inbox"));
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(200));
    // A list near its end asks on every render; only one further page may follow.
    act(() => {
      for (let n = 0; n < 5; n++) hook.current().loadMore();
    });
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(400));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(hook.current().rows).toHaveLength(400);
    expect(reads.mock.calls.map(([, , opts]) => opts)).toEqual([
      { limit: 200 },
      { limit: 200, beforeReceivedAt: 1_000_000 - 199 * 10, beforeEmailId: "m199" },
    ]);
    act(() => hook.current().loadMore());
    await vi.waitFor(() => expect(hook.current().exhausted).toBe(true));
    const ids = hook.current().rows.map((row) => row.emailId);
    expect(ids).toEqual(Array.from({ length: 450 }, (_, n) => `m${n}`));

    await db.emails.updateFlags("a1", "m300", { isRead: true, isStarred: true });
    db.events.emit({ kind: "email_mailboxes", accountId: "a1" });
    // A re-read of 600 rows through the host can take over a second on a loaded machine.
    const slowRead = { timeout: 15_000 };
    await vi.waitFor(() => expect(reads.mock.calls.at(-1)?.[2]).toEqual({ limit: 600 }), slowRead);
    await vi.waitFor(() => {
      const row = hook.current().rows[300];
      expect(row?.kind === "envelope" && row.email.isStarred).toBe(true);
    }, slowRead);
    expect(hook.current().rows).toHaveLength(450);
  });
});

describe("useFolderRows after a change that names its messages", () => {
  const summary = (rows: readonly FolderRow[]) =>
    rows.map((row) =>
      row.kind === "envelope"
        ? [row.emailId, row.receivedAt, row.email.isRead, row.email.isStarred]
        : [row.emailId, row.receivedAt, "placeholder"],
    );
  const moveTo = (mailboxId: string, emailId: string) => async () => {
    await db.mailboxes.upsert(mailboxRow(mailboxId));
    await db.emailMailboxes.setMemberships("a1", emailId, [mailboxId]);
  };
  /** Writes made together, announced as one event, as a transaction's merged events reach the list. */
  const changeAtOnce = async (ids: string[], ...statements: string[]) => {
    for (const sql of statements) await db.driver.exec(sql);
    db.events.emit({ kind: "emails", accountId: "a1", ids });
  };
  const arrive = (emailId: string, receivedAt: number) => async () => {
    await db.emails.insertMany([emailRow(emailId, { receivedAt })]);
    await db.emailMailboxes.setMemberships("a1", emailId, ["inbox"]);
  };

  /** Twelve messages m0…m11, newest first, with two pages of five loaded (m0…m9). */
  async function twoPagesLoaded() {
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder(
      "a1",
      "inbox",
      Array.from({ length: 12 }, (_, n) => emailRow(`m${n}`, { receivedAt: 1_000_000 - n * 10 })),
    );
    const hook = render(() => useFolderRows("a1", "inbox", { pageSize: 5 }));
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(5));
    act(() => hook.current().loadMore());
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(10));
    const pages = vi.spyOn(db.emails, "listFolderRowsPage");
    const named = vi.spyOn(db.emails, "listFolderRowsForIds");
    return { hook, pages, named };
  }
  const wholeRead = async () =>
    (await db.emails.listFolderRowsPage("a1", "inbox", { limit: 10 })).map((entry) => toFolderRow(entry));

  it.each<[string, () => Promise<void>]>([
    ["a flag change on a loaded row", () => db.emails.updateFlags("a1", "m3", { isStarred: true })],
    ["a new message at the top", arrive("new", 2_000_000)],
    ["a new message older than every loaded row", arrive("old", 1)],
    ["a removal", () => db.emails.deleteMany("a1", ["m2"])],
    ["the last loaded row removed", () => db.emails.deleteMany("a1", ["m9"])],
    ["a move to another folder", moveTo("archive", "m4")],
    ["a change outside the loaded range", () => db.emails.updateFlags("a1", "m11", { isRead: true })],
    [
      "an envelope removed while the index still lists it",
      () => changeAtOnce(["m1"], "DELETE FROM emails WHERE id = 'm1'"),
    ],
    [
      "a removal and a change beyond the loaded rows in one event",
      () =>
        changeAtOnce(
          ["m2", "m11"],
          "DELETE FROM folder_id_index WHERE email_id = 'm2'",
          "UPDATE emails SET is_starred = 1 WHERE id = 'm11'",
        ),
    ],
    [
      "a new message at the top and a removal in one event",
      () =>
        changeAtOnce(
          ["m5", "top"],
          "DELETE FROM folder_id_index WHERE email_id = 'm5'",
          "INSERT INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at) VALUES ('a1', 'inbox', 'top', 3000000, 1)",
        ),
    ],
  ])("%s reads only the rows it names and shows what a full read shows", async (_name, change) => {
    const { hook, pages, named } = await twoPagesLoaded();
    await change();
    const whole = await wholeRead();
    await vi.waitFor(() => expect(named).toHaveBeenCalled());
    await vi.waitFor(() => expect(summary(hook.current().rows)).toEqual(summary(whole)));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(summary(hook.current().rows)).toEqual(summary(whole));
    expect(hook.current().exhausted).toBe(false);
    // The one whole read above is the test's own; the list read at most a page after its last row.
    expect(pages.mock.calls.filter(([, , opts]) => opts.beforeEmailId === undefined)).toHaveLength(1);
  });

  it("reads the whole list once when a change names more messages than it holds", async () => {
    const { hook, pages, named } = await twoPagesLoaded();
    await db.emails.deleteMany(
      "a1",
      Array.from({ length: 11 }, (_, n) => `m${n}`),
    );
    const whole = await wholeRead();
    expect(whole.map((row) => row.emailId)).toEqual(["m11"]);
    await vi.waitFor(() => expect(summary(hook.current().rows)).toEqual(summary(whole)));
    expect(named).not.toHaveBeenCalled();
    // The test's own whole read and the list's.
    expect(pages.mock.calls.filter(([, , opts]) => opts.beforeEmailId === undefined)).toHaveLength(2);
  });
});

describe("useUnifiedFolderRows", () => {
  it("pages two inboxes of 150 and 300 rows interleaved, exhausted only past 450", async () => {
    await addAccount(db, "a2");
    connect("a1", "a2");
    await db.mailboxes.upsertMany([
      mailboxRow("INBOX", { role: "inbox" }),
      mailboxRow("INBOX", { accountId: "a2", role: "inbox" }),
    ]);
    const rows = (accountId: string, count: number, offset: number) =>
      Array.from({ length: count }, (_, n) =>
        emailRow(`${accountId}-${n}`, { accountId, receivedAt: 100_000 + (n * 2 + offset) * 10 }),
      );
    await seedFolder("a1", "INBOX", rows("a1", 150, 0));
    await seedFolder("a2", "INBOX", rows("a2", 300, 1));
    const hook = render(() => useUnifiedFolderRows(VIEW_IDS["all-inboxes"]));
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(200));
    const first = hook.current();
    expect(first.exhausted).toBe(false);
    expect(new Set(first.rows.slice(0, 200).map((row) => row.accountId))).toEqual(new Set(["a1", "a2"]));
    const times = first.rows.map((row) => row.receivedAt);
    expect(times).toEqual([...times].sort((a, b) => b - a));
    act(() => hook.current().loadMore());
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(400));
    expect(hook.current().exhausted).toBe(false);
    act(() => hook.current().loadMore());
    await vi.waitFor(() => expect(hook.current().rows).toHaveLength(450));
    expect(hook.current().exhausted).toBe(true);
  });
});

describe("useFolderEmails", () => {
  it("keeps a trashed message hidden while the folder still lists it, and shows it again after 8 s", async () => {
    connect("a1");
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder("a1", "inbox", [
      emailRow("kept", { receivedAt: 2_000 }),
      emailRow("moved", { receivedAt: 1_000 }),
    ]);
    useInboxStore.setState({
      focusedMailboxId: "inbox",
      focusedAccountIdOfMailbox: "a1",
      account: account("a1"),
    });
    const hook = render(() => useFolderEmails());
    await vi.waitFor(() => expect(hook.current().emails.map((e) => e.id)).toEqual(["kept", "moved"]));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    act(() =>
      useInboxStore.setState({
        foldersHiddenEmailIds: new Map([[hiddenEmailKey("a1", "moved"), Date.now()]]),
      }),
    );
    expect(hook.current().emails.map((e) => e.id)).toEqual(["kept"]);
    act(() => vi.advanceTimersByTime(HIDE_BACKSTOP_TTL_MS - 1));
    expect(hook.current().emails.map((e) => e.id)).toEqual(["kept"]);
    act(() => vi.advanceTimersByTime(1));
    expect(hook.current().emails.map((e) => e.id)).toEqual(["kept", "moved"]);
    expect(useInboxStore.getState().foldersHiddenEmailIds.size).toBe(0);
  });

  it("gives a changed message a new object and keeps every other message's, so only its row renders again", async () => {
    connect("a1");
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder(
      "a1",
      "inbox",
      ["m1", "m2", "m3"].map((id, n) => emailRow(id, { receivedAt: 3_000 - n })),
    );
    useInboxStore.setState({
      focusedMailboxId: "inbox",
      focusedAccountIdOfMailbox: "a1",
      account: account("a1"),
    });
    const hook = render(() => useFolderEmails());
    await vi.waitFor(() => expect(hook.current().emails.map((e) => e.id)).toEqual(["m1", "m2", "m3"]));
    const before = hook.current().emails;
    await db.emails.updateFlags("a1", "m2", { isRead: true, isStarred: false });
    await vi.waitFor(() => expect(hook.current().emails[1]?.isRead).toBe(true));
    const after = hook.current().emails;
    expect([after[0] === before[0], after[1] === before[1], after[2] === before[2]]).toEqual([
      true,
      false,
      true,
    ]);
  });

  it("hides a snoozed message from the inbox but not from the archive that also holds it", async () => {
    connect("a1");
    await db.mailboxes.upsertMany([
      mailboxRow("inbox", { role: "inbox" }),
      mailboxRow("archive", { role: "archive" }),
    ]);
    const tomorrow = Date.now() + 86_400_000;
    await db.emails.insertMany([emailRow("s1", { snoozedUntil: tomorrow }), emailRow("n1")]);
    await db.emailMailboxes.setMembershipsBatch("a1", [
      { emailId: "s1", mailboxIds: ["inbox", "archive"] },
      { emailId: "n1", mailboxIds: ["inbox"] },
    ]);
    await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
    useInboxStore.setState({
      focusedMailboxId: "inbox",
      focusedAccountIdOfMailbox: "a1",
      account: account("a1"),
    });
    const hook = render(() => useFolderEmails());
    await vi.waitFor(() => expect(hook.current().emails.map((e) => e.id)).toEqual(["n1"]));
    act(() => useInboxStore.getState().setFocusedMailboxId("archive", "a1"));
    await vi.waitFor(() => expect(hook.current().emails.map((e) => e.id)).toEqual(["s1"]));
  });
});

describe("a read of the list", () => {
  it("renders nothing again for writes that change none of its rows", async () => {
    await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox" }));
    await seedFolder("a1", "inbox", [emailRow("m1", { receivedAt: 3_000, isStarred: true })]);
    const hook = render(() => useStarredEmailsAcrossAccounts().rows);
    await vi.waitFor(() => expect(hook.current().map((row) => row.id)).toEqual(["m1"]));
    const settled = async () => {
      // The change events reach the cache in a later task.
      await new Promise((resolve) => setTimeout(resolve, 0));
      await vi.waitFor(() => expect(hook.fetching()).toBe(0));
    };
    await settled();
    const before = hook.renders();
    for (let n = 0; n < 3; n++) {
      db.events.emit({ kind: "emails", accountId: "a1" });
      await settled();
    }
    expect(hook.renders() - before).toBe(0);
  });
});

describe("useMailboxes", () => {
  it("keeps the one-account cross-account read apart from the per-account read, and focuses the inbox", async () => {
    connect("a1");
    await db.mailboxes.upsertMany([mailboxRow("inbox", { role: "inbox" }), mailboxRow("work")]);
    const both = render(() => ({ all: useMailboxes(), one: useMailboxesForAccount("a1") }));
    await vi.waitFor(() => expect(both.current().all.mailboxes).toHaveLength(2));
    await vi.waitFor(() => expect(both.current().one.mailboxes).toHaveLength(2));
    expect(both.current().all.mailboxes[0]).not.toHaveProperty("sortOrder");
    expect(both.current().one.mailboxes[0]).toHaveProperty("sortOrder");
    expect(useInboxStore.getState()).toMatchObject({
      focusedMailboxId: "inbox",
      focusedAccountIdOfMailbox: "a1",
    });
  });

  it("shows loading, not an empty list, for a fresh account's inbox before its folders are stored", async () => {
    connect("a1");
    useInboxStore.getState().setCachedSyncStatus("a1", {
      state: "bootstrapping",
      pendingEnvelopes: 0,
      pendingBodies: 0,
      pendingImages: 0,
      lastSyncedAt: null,
      lastError: null,
    });
    useInboxStore.setState({ focusedMailboxId: "INBOX", focusedAccountIdOfMailbox: "a1" });
    const hook = render(() => ({ mailboxes: useMailboxes(), list: useFolderEmails() }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(hook.current().mailboxes.loading).toBe(true);
    expect(hook.current().list.loading).toBe(true);
  });
});
