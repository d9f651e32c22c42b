import { beforeEach, describe, expect, it } from "vitest";

import type { Mailbox } from "@corvanta/core/models/mailbox";

import { VIEW_IDS } from "../../../lib/unifiedViews";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { accountRowOpacity, accountTrailingSlot, type AccountHealthInput } from "./accountHealth";
import { folderDropOutcome } from "./folderDrop";
import { outboxRowBadge } from "./OutboxRow";
import {
  accountLandingMailbox,
  persistSidebarAccountOrder,
  singleAccountUnifiedRedirect,
} from "./sidebarSelection";

const box = (
  id: string,
  role: Mailbox["role"] = null,
  parentId: string | null = null,
  accountId = "a",
): Mailbox => ({
  id,
  accountId,
  name: id,
  role,
  parentId,
  unreadCount: 0,
  totalCount: 0,
});

const entry = (id: string, mail = true) =>
  ({
    account: { id, email: `${id}@x`, provider: "imap" },
    adapter: null,
    syncSkipUntil: null,
    capabilities: { mail, calendar: !mail, contacts: false },
  }) as unknown as ConnectedAccount;

describe("folder drops", () => {
  const mailboxes = [
    box("INBOX", "inbox"),
    box("Archive", "archive"),
    box("Projects"),
    box("Clients"),
    box("Sub", null, "Clients"),
  ];
  const hit = (mailboxId: string, accountId = "a") => ({ mailboxId, role: null, accountId });
  it.each([
    ["onto a user folder: into it", box("Projects"), hit("Clients"), { kind: "into", parentId: "Clients" }],
    ["onto itself: nothing", box("Projects"), hit("Projects"), { kind: "cancel" }],
    [
      "onto its account's header while top-level: nothing",
      box("Projects"),
      hit("__root__a"),
      { kind: "cancel" },
    ],
    [
      "a nested folder onto the header: the top level",
      box("Sub", null, "Clients"),
      hit("__root__a"),
      { kind: "topLevel" },
    ],
    [
      "a nested folder onto a role folder: the top level",
      box("Sub", null, "Clients"),
      hit("Archive"),
      { kind: "topLevel" },
    ],
    ["a top-level folder onto a role folder: nothing", box("Projects"), hit("Archive"), { kind: "cancel" }],
    ["a nested folder onto nothing: the top level", box("Sub", null, "Clients"), null, { kind: "topLevel" }],
    ["onto another account's folder: nothing", box("Projects"), hit("Clients", "b"), { kind: "cancel" }],
  ])("%s", (_, dragged, target, outcome) => {
    expect(folderDropOutcome(dragged, target, mailboxes)).toEqual(outcome);
  });
});

describe("account row health", () => {
  const base: AccountHealthInput = {
    protonUnlocking: false,
    locked: false,
    lockedLabel: null,
    needsReconnect: false,
    hasError: false,
    isOffline: false,
    unread: 0,
  };
  it.each([
    [{}, { kind: "none" }, 1],
    [{ unread: 7 }, { kind: "count", count: 7 }, 1],
    [{ isOffline: true, unread: 7 }, { kind: "offline" }, 1],
    [{ hasError: true, isOffline: true }, { kind: "error" }, 0.9],
    [{ needsReconnect: true, hasError: true }, { kind: "reconnect" }, 0.85],
    [
      { locked: true, lockedLabel: "Unlock", needsReconnect: true },
      { kind: "lockLabel", text: "Unlock" },
      0.55,
    ],
    [{ locked: true }, { kind: "padlock" }, 0.55],
    [{ protonUnlocking: true, locked: true }, { kind: "unlocking" }, 0.92],
  ])("%o → %o at %f", (fields, slot, opacity) => {
    const input = { ...base, ...fields };
    expect(accountTrailingSlot(input)).toEqual(slot);
    expect(accountRowOpacity({ ...input, dragging: false })).toBeCloseTo(opacity);
    expect(accountRowOpacity({ ...input, dragging: true })).toBeCloseTo(opacity * 0.3);
  });
});

describe("selection and order", () => {
  beforeEach(() => useInboxStore.setState(inboxStoreInitialState, true));

  it("lands on the inbox, else the first folder, else nothing", () => {
    expect(accountLandingMailbox([box("Work"), box("INBOX", "inbox")], "a")).toBe("INBOX");
    expect(accountLandingMailbox([box("Work")], "a")).toBe("Work");
    expect(accountLandingMailbox([box("Work")], "b")).toBeNull();
  });

  it.each([
    [
      "one mail account: its inbox",
      [entry("a"), entry("cal", false)],
      { mailboxId: "INBOX", accountId: "a" },
    ],
    ["two mail accounts: the unified inbox stays", [entry("a"), entry("b")], null],
  ])("a unified focus with %s", (_, accounts, redirect) => {
    const mailboxes = [box("INBOX", "inbox"), box("INBOX", "inbox", null, "b")];
    expect(
      singleAccountUnifiedRedirect({ focusedMailboxId: VIEW_IDS["all-inboxes"], accounts }, mailboxes),
    ).toEqual(redirect);
  });

  it("stores the order shown after a drop, and nothing when the drop changes nothing", () => {
    useInboxStore.setState({ accounts: [entry("a"), entry("b")], accountOrder: [] });
    persistSidebarAccountOrder("b", 0, ["a", "b", "__unified_inbox__"]);
    expect(useInboxStore.getState().accountOrder).toEqual(["b", "a", "__unified_inbox__"]);
    const stored = useInboxStore.getState().accountOrder;
    persistSidebarAccountOrder("b", 0, ["b", "a", "__unified_inbox__"]);
    expect(useInboxStore.getState().accountOrder).toBe(stored);
  });
});

describe("the Outbox row's badge", () => {
  it.each([
    [["pending", "sending"], { waiting: 2, failed: false }],
    [["pending", "failed_hard"], { waiting: 1, failed: true }],
    [["failed_hard"], { waiting: 0, failed: true }],
  ])("%j", (statuses, badge) => {
    expect(outboxRowBadge(statuses)).toEqual(badge);
  });
});
