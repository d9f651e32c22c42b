import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { addAccount, emailRow, mailboxRow } from "@corvanta/database/testing/mailStoreFixtures";
import { type MutationTestBed, openMutationTestBed } from "@corvanta/database/testing/mutationTestBed";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { VIEW_IDS } from "../../../lib/unifiedViews";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import {
  moveAgainCommand,
  NO_MOVE_TARGET,
  REPLY_FAILED,
  openReplyCompose,
  toggleReadCommand,
  toggleThreadFlagCommand,
  trashCommand,
} from "./mailCommands";
import { markAllInViewRead } from "./markAllRead";
import { resolveMessageContextTarget } from "./messageTargets";
import { storedAccount } from "../../../testing/bootstrapFixtures";

let host: HostHarness;
let bed: MutationTestBed;
const store = () => useInboxStore.getState();

const account = (id: string): StoredAccount => storedAccount(id);

const entry = (id: string) => ({
  account: account(id),
  adapter: new FakeEmailAdapter({ accountId: id }),
  syncSkipUntil: null,
  capabilities: { mail: true, calendar: false, contacts: false },
});

/** Two IMAP accounts whose first message has the same id "1", as UIDs do. */
async function seedTwoAccounts() {
  await addAccount(bed.db, "a2");
  for (const owner of ["a1", "a2"]) {
    await bed.db.mailboxes.upsertMany([
      mailboxRow("INBOX", { accountId: owner, role: "inbox" }),
      mailboxRow("Trash", { accountId: owner, role: "trash" }),
      mailboxRow("Projects", { accountId: owner }),
    ]);
    await bed.db.emails.insertMany([
      emailRow("1", { accountId: owner, threadId: `t-${owner}` }),
      emailRow("2", { accountId: owner, threadId: `t-${owner}`, receivedAt: 2_000 }),
    ]);
    for (const id of ["1", "2"]) await bed.db.emailMailboxes.setMemberships(owner, id, ["INBOX"]);
  }
}

const membership = (owner: string, id: string) => bed.db.emailMailboxes.listMembership(owner, id);

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  bed = await openMutationTestBed(host);
  registerDatabase(bed.db);
  useInboxStore.setState({ accounts: [entry("a1"), entry("a2")], account: account("a1") });
  await seedTwoAccounts();
});
afterEach(() => {
  bed.close();
  resetDatabase();
});

describe("keyboard triage on repeated ids", () => {
  it("trashes the message of the account in view, not the first account holding the id", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a2",
      selectedEmailId: "1",
      selectedEmailIds: ["1"],
    });
    await trashCommand();
    expect(await membership("a2", "1")).toEqual(["Trash"]);
    expect(await membership("a1", "1")).toEqual(["INBOX"]);
  });

  it("deletes for good in the trash", async () => {
    await bed.db.emailMailboxes.setMemberships("a2", "1", ["Trash"]);
    useInboxStore.setState({
      focusedMailboxId: "Trash",
      focusedAccountIdOfMailbox: "a2",
      selectedEmailId: "1",
      selectedEmailIds: ["1"],
    });
    await trashCommand();
    await bed.settle();
    expect(await bed.db.emails.get("a2", "1")).toBeNull();
    expect(await bed.db.emails.get("a1", "1")).not.toBeNull();
  });

  it("toggles read from the primary message's own state", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a1",
      selectedEmailId: "2",
      selectedEmailIds: ["1", "2"],
    });
    await toggleReadCommand();
    expect((await bed.db.emails.get("a1", "1"))?.isRead).toBe(true);
    expect((await bed.db.emails.get("a1", "2"))?.isRead).toBe(true);
    expect((await bed.db.emails.get("a2", "1"))?.isRead).toBe(false);
  });

  it("says so when there is no recent move target", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a1",
      selectedEmailId: "1",
      selectedEmailIds: ["1"],
    });
    await moveAgainCommand();
    expect(store().toasts[0]?.message).toBe(NO_MOVE_TARGET);
  });

  it("five presses of Reply Later leave one toast and the fifth state", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a1",
      selectedThreadId: "t-a1",
      selectedThreadAccountId: "a1",
    });
    const seen: string[] = [];
    for (let press = 0; press < 5; press++) {
      await toggleThreadFlagCommand("replyLater");
      seen.push(store().toasts[0]?.message ?? "");
    }
    expect(seen).toEqual([
      "Reply Later set",
      "Reply Later cleared",
      "Reply Later set",
      "Reply Later cleared",
      "Reply Later set",
    ]);
    expect(store().toasts).toHaveLength(1);
    expect(store().toasts[0]).toMatchObject({ durationMs: 1_500, dedupeKey: "reply-later-toggle" });
    const rows = await bed.db.emails.listByThread("a1", "t-a1");
    expect(rows.every((row) => row.replyLater)).toBe(true);
  });

  it("applies presses coming faster than the writes once each, in order", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a1",
      selectedThreadId: "t-a1",
      selectedThreadAccountId: "a1",
    });
    const seen: string[] = [];
    const presses = Array.from({ length: 5 }, () =>
      toggleThreadFlagCommand("replyLater").then(() => seen.push(store().toasts[0]?.message ?? "")),
    );
    await Promise.all(presses);
    expect(seen).toEqual([
      "Reply Later set",
      "Reply Later cleared",
      "Reply Later set",
      "Reply Later cleared",
      "Reply Later set",
    ]);
    const rows = await bed.db.emails.listByThread("a1", "t-a1");
    expect(rows.map((row) => row.replyLater)).toEqual([true, true]);
    const queued = await bed.db.pendingActions.listPending("a1");
    expect(queued.map((action) => (action.payload as { value: boolean }).value)).toEqual([
      true,
      false,
      true,
      false,
      true,
    ]);
  });

  it("toggles the thread focused at each press, even when the focus moves before it is written", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      selectedThreadId: "t-a1",
      selectedThreadAccountId: "a1",
    });
    const first = toggleThreadFlagCommand("pinned");
    useInboxStore.setState({ selectedThreadId: "t-a2", selectedThreadAccountId: "a2" });
    const second = toggleThreadFlagCommand("pinned");
    const third = toggleThreadFlagCommand("pinned");
    await Promise.all([first, second, third]);
    const pinned = async (owner: string) =>
      (await bed.db.emails.listByThread(owner, `t-${owner}`)).map((row) => row.pinned);
    expect(await pinned("a1")).toEqual([true, true]);
    expect(await pinned("a2")).toEqual([false, false]);
    expect(store().toasts.map((toast) => toast.message)).toEqual(["Unpinned"]);
  });

  it("shows the reply failure toast when the message cannot be read", async () => {
    await openReplyCompose("missing", "a1", "reply");
    expect(store().toasts[0]).toMatchObject({ message: REPLY_FAILED, kind: "error" });
    expect(store().compose).toBeNull();
  });

  it("opens a reply locked to the message's account", async () => {
    await openReplyCompose("1", "a2", "replyAll");
    expect(store().compose?.draft).toMatchObject({
      fromAccountId: "a2",
      lockedToAccount: true,
      subject: "Re: Subject 1",
      to: "sender@example.org",
    });
  });
});

describe("context targets", () => {
  it("offers no move targets for a selection spanning two accounts", async () => {
    useInboxStore.setState({
      focusedMailboxId: VIEW_IDS["all-inboxes"],
      hoveredEmailId: "1",
      hoveredEmailAccountId: "a1",
      selectedEmailId: "1",
      selectedEmailIds: ["1", "2"],
    });
    await bed.db.emails.deleteMany("a1", ["2"]);
    const target = await resolveMessageContextTarget(store());
    expect(target).toMatchObject({ isMulti: true, isMultiSelection: true, targetIds: ["1", "2"] });
    expect(target?.targetRefs).toEqual([
      { emailId: "1", accountId: "a1" },
      { emailId: "2", accountId: "a2" },
    ]);
    expect(target?.moveTargets).toEqual([]);
  });

  it("offers the account's other folders for its own message", async () => {
    useInboxStore.setState({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a2",
      selectedEmailId: "1",
      selectedEmailIds: ["1"],
    });
    const target = await resolveMessageContextTarget(store());
    expect(target?.moveTargets.map((m) => m.id)).toEqual(["Projects"]);
    expect(target?.focusedRole).toBe("inbox");
  });
});

describe("mark all as read", () => {
  it("reads the whole folder page after page", async () => {
    const many = Array.from({ length: 7 }, (_, i) => emailRow(`m${i}`, { receivedAt: 10_000 + i }));
    await bed.db.emails.insertMany(many);
    for (const row of many) await bed.db.emailMailboxes.setMemberships("a1", row.id, ["Projects"]);
    useInboxStore.setState({ focusedMailboxId: "Projects", focusedAccountIdOfMailbox: "a1" });
    expect(await markAllInViewRead(store(), 3)).toBe(7);
    const rows = await bed.db.emails.listByMailbox("a1", "Projects", { limit: 100 });
    expect(rows.filter((row) => !row.isRead)).toEqual([]);
  });

  it("covers the unified scope by role and leaves excluded accounts alone", async () => {
    useInboxStore.setState({
      focusedMailboxId: VIEW_IDS["all-inboxes"],
      unifiedExcludedAccountIds: new Set(["a2"]),
    });
    expect(await markAllInViewRead(store(), 1)).toBe(2);
    expect((await bed.db.emails.get("a2", "1"))?.isRead).toBe(false);
  });

  it("marks nothing in a view without a role", async () => {
    useInboxStore.setState({ focusedMailboxId: VIEW_IDS.snoozed });
    expect(await markAllInViewRead(store(), 1)).toBe(0);
  });
});
