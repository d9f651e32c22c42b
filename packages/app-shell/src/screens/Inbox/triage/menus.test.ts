import { describe, expect, it, vi } from "vitest";

import type { Mailbox } from "@corvanta/core/models/mailbox";
import { DEFAULT_SNOOZE_TIMES } from "@corvanta/core/utils/snoozeTimes";

import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ContextMenuEntry, ContextMenuItem } from "../../../stores/inbox/uiTypes";
import { useConfirmRequestStore } from "./confirmRequest";
import { buildMessageMenu } from "./messageMenu";
import type { MessageContextTarget } from "./messageTargets";
import { registerShellSlot, resetShellSlots } from "../../../shells/shellSlots";
import { buildAccountMenu, buildFolderMenu } from "./sidebarMenus";
import { snoozeMenuItems } from "./snoozeMenu";
import { buildUnifiedInboxMenuItems } from "./unifiedInboxMenu";

const labels = (entries: readonly ContextMenuEntry[]) =>
  entries.map((e) => (e.kind === "separator" ? "—" : `${e.label}${e.disabled ? " (off)" : ""}`));
const item = (entries: readonly ContextMenuEntry[], label: string) =>
  entries.find((e): e is ContextMenuItem => e.kind !== "separator" && e.label === label);

const connected = (id: string, provider = "imap", moves = true): ConnectedAccount =>
  ({
    account: { id, provider, email: `${id}@example.org`, displayName: id.toUpperCase() },
    adapter: moves ? { moveMailbox: vi.fn() } : {},
    syncSkipUntil: null,
    capabilities: { mail: true, calendar: false, contacts: false },
  }) as unknown as ConnectedAccount;

function fakeState(accounts: ConnectedAccount[] = [connected("a")]) {
  const fns = {
    openPrompt: vi.fn(),
    openContextMenu: vi.fn(),
    renameAccount: vi.fn(),
    openAccountSettings: vi.fn(),
    startReconnect: vi.fn(),
    createMailbox: vi.fn(),
    renameMailbox: vi.fn(),
    deleteMailbox: vi.fn(),
    moveMailboxToParent: vi.fn(async () => undefined),
    setFocusedMailboxId: vi.fn(),
    permanentlyDeleteAllInMailbox: vi.fn(async () => ({ count: 3 })),
    archiveEmail: vi.fn(async () => undefined),
    trashEmail: vi.fn(async () => undefined),
    permanentlyDeleteEmail: vi.fn(async () => undefined),
    toggleEmailStarred: vi.fn(async () => undefined),
    spamEmail: vi.fn(async () => undefined),
    notSpamEmail: vi.fn(async () => undefined),
    moveEmailToMailbox: vi.fn(async () => undefined),
  };
  return { accounts, ...fns } as unknown as InboxState & typeof fns;
}

const box = (id: string, role: Mailbox["role"] = null, fields: Partial<Mailbox> = {}): Mailbox => ({
  id,
  accountId: "a",
  name: id,
  role,
  parentId: null,
  unreadCount: 0,
  totalCount: 0,
  ...fields,
});

describe("unified inbox menu", () => {
  const accounts = [connected("a"), connected("b")];
  it.each([
    ["two accounts, no name", accounts, new Set<string>(), undefined, ["A", "B", "—", "Rename…"]],
    [
      "one excluded: the other cannot go",
      accounts,
      new Set(["b"]),
      undefined,
      ["A (off)", "B", "—", "Rename…"],
    ],
    [
      "one account, named",
      [connected("a")],
      new Set<string>(),
      "Everything",
      ["Rename…", "—", "Reset to default"],
    ],
  ])("%s", (_, mailAccounts, excluded, customName, expected) => {
    const entries = buildUnifiedInboxMenuItems({
      mailAccounts,
      excluded,
      setExcluded: vi.fn(),
      customName,
      setName: vi.fn(),
      openPrompt: vi.fn(),
    });
    expect(labels(entries)).toEqual(expected);
  });

  it("flips inclusion and prompts for the name", () => {
    const setExcluded = vi.fn();
    const openPrompt = vi.fn();
    const entries = buildUnifiedInboxMenuItems({
      mailAccounts: accounts,
      excluded: new Set(),
      setExcluded,
      customName: undefined,
      setName: vi.fn(),
      openPrompt,
    });
    expect(item(entries, "A")?.checked).toBe(true);
    item(entries, "A")?.onSelect();
    expect([...(setExcluded.mock.calls[0]?.[0] as Set<string>)]).toEqual(["a"]);
    item(entries, "Rename…")?.onSelect();
    expect(openPrompt.mock.calls[0]?.[0]).toMatchObject({
      title: "Rename Unified Inbox",
      label: "Name shown for the Unified Inbox row",
      initialValue: "",
      submitLabel: "Rename",
    });
  });
});

describe("account menu", () => {
  it.each([
    ["imap", ["Rename…", "—", "Remove account"]],
    ["google", ["Rename…", "—", "Reconnect…", "—", "Remove account"]],
  ])("%s", (provider, expected) => {
    const state = fakeState();
    const requestRemoval = vi.fn();
    const entries = buildAccountMenu(state, connected("a", provider), requestRemoval);
    expect(labels(entries)).toEqual(expected);
    item(entries, "Rename…")?.onSelect();
    expect(state.openPrompt.mock.calls[0]?.[0]).toMatchObject({
      title: "Rename Account",
      label: "New account name for a@example.org",
      initialValue: "A",
    });
    item(entries, "Remove account")?.onSelect();
    expect(requestRemoval).toHaveBeenCalledWith({ id: "a", displayName: "A", email: "a@example.org" });
  });
});

describe("account menu with the settings screens installed", () => {
  it("offers the account's settings after Rename", () => {
    registerShellSlot("settings", () => null);
    try {
      const state = fakeState();
      const entries = buildAccountMenu(state, connected("a"), vi.fn());
      expect(labels(entries)).toEqual(["Rename…", "Account settings…", "—", "Remove account"]);
      item(entries, "Account settings…")?.onSelect();
      expect(state.openAccountSettings).toHaveBeenCalledWith("a");
    } finally {
      resetShellSlots();
    }
  });
});

describe("folder menu", () => {
  const at = { x: 40, y: 50 };
  it.each([
    ["Inbox: creation only, at the top level", box("INBOX", "inbox"), ["New Folder…"]],
    ["an empty trash offers no emptying", box("Trash", "trash"), ["New Folder…"]],
    ["a full trash", box("Trash", "trash", { totalCount: 3 }), ["New Folder…", "Empty Trash"]],
    ["a full spam", box("Junk", "spam", { totalCount: 2 }), ["New Folder…", "Empty Spam"]],
    [
      "a nested user folder",
      box("Child", null, { parentId: "Projects" }),
      ["New Folder…", "Rename…", "Move to Top Level", "Move Into…", "Delete Folder"],
    ],
    ["a top-level user folder", box("Projects"), ["New Folder…", "Rename…", "Move Into…", "Delete Folder"]],
  ])("%s", (_, mailbox, expected) => {
    const all = [
      box("INBOX", "inbox"),
      box("Projects"),
      box("Other"),
      box("Child", null, { parentId: "Projects" }),
    ];
    expect(labels(buildFolderMenu(fakeState(), mailbox, all, connected("a"), at))).toEqual(expected);
  });

  it("words the prompts and lists the folders a folder may move into", () => {
    const state = fakeState();
    const all = [
      box("INBOX", "inbox"),
      box("Projects"),
      box("Other"),
      box("Child", null, { parentId: "Projects" }),
    ];
    const entries = buildFolderMenu(state, box("Projects"), all, connected("a"), at);
    item(entries, "New Folder…")?.onSelect();
    expect(state.openPrompt.mock.calls[0]?.[0]).toMatchObject({
      title: "New Folder",
      label: 'Create a new folder inside "Projects"',
      submitLabel: "Create",
    });
    item(entries, "Rename…")?.onSelect();
    expect(state.openPrompt.mock.calls[1]?.[0]).toMatchObject({
      title: "Rename Folder",
      label: 'New name for "Projects"',
    });
    item(entries, "Move Into…")?.onSelect();
    const submenu = state.openContextMenu.mock.calls[0]?.[0] as {
      x: number;
      y: number;
      items: ContextMenuEntry[];
    };
    expect(submenu).toMatchObject({ x: 50, y: 60 });
    expect(labels(submenu.items)).toEqual(["Other"]);
    const roleFolder = buildFolderMenu(state, box("INBOX", "inbox"), all, connected("a"), at);
    item(roleFolder, "New Folder…")?.onSelect();
    expect(state.openPrompt.mock.calls[2]?.[0]).toMatchObject({ label: "Create a new top-level folder" });
  });

  it("asks before emptying, naming the folder and its count", () => {
    const state = fakeState();
    const trash = box("Trash", "trash", { totalCount: 3 });
    item(buildFolderMenu(state, trash, [trash], connected("a"), at), "Empty Trash")?.onSelect();
    expect(state.permanentlyDeleteAllInMailbox).not.toHaveBeenCalled();
    const request = useConfirmRequestStore.getState().request;
    expect(request?.body).toContain("3 messages");
    expect(request?.body).toContain("Trash");
    useConfirmRequestStore.getState().settle(true);
    expect(state.setFocusedMailboxId).toHaveBeenCalledWith("Trash", "a");
    expect(state.permanentlyDeleteAllInMailbox).toHaveBeenCalledWith("a", "Trash");
  });

  it("never offers emptying the trash of a provider that cannot purge", () => {
    const trash = box("Trash", "trash", { totalCount: 3 });
    expect(labels(buildFolderMenu(fakeState(), trash, [trash], connected("a", "google"), at))).toEqual([
      "New Folder…",
    ]);
  });
});

describe("message menu", () => {
  const target = (fields: Partial<MessageContextTarget>): MessageContextTarget => ({
    email: { id: "1", accountId: "a", isRead: false, isStarred: false, mailboxIds: ["INBOX"] } as never,
    selectedEmailIds: ["1"],
    targetIds: ["1"],
    targetRefs: [{ emailId: "1", accountId: "a" }],
    isMulti: false,
    isMultiSelection: false,
    focusedRole: "inbox",
    moveTargets: [{ id: "Projects", name: "Projects", role: null }],
    selfEmail: "a@example.org",
    ...fields,
  });
  const chords = { reply: "R", replyAll: "Ctrl+Shift+R", forward: "F" };
  const menu = (t: MessageContextTarget, state = fakeState()) =>
    buildMessageMenu({ state, target: t, chords, at: { x: 10, y: 20 } });

  it.each([
    [
      "one unread message in the inbox",
      target({}),
      [
        "Reply",
        "Reply all",
        "Forward",
        "—",
        "Mark as read",
        "Star",
        "—",
        "Archive",
        "Move to trash",
        "Move to…",
        "—",
        "Mark as spam",
      ],
    ],
    [
      "two messages in an IMAP trash",
      target({
        targetIds: ["1", "2"],
        targetRefs: [
          { emailId: "1", accountId: "a" },
          { emailId: "2", accountId: "a" },
        ],
        isMulti: true,
        isMultiSelection: true,
        focusedRole: "trash",
        moveTargets: [],
      }),
      [
        "Reply (off)",
        "Reply all (off)",
        "Forward (off)",
        "—",
        "Mark as read",
        "Mark as unread",
        "Star (off)",
        "—",
        "Archive",
        "Permanently delete 2",
        "Move to… (off)",
        "—",
        "Mark as spam",
      ],
    ],
    [
      "a thread of two in spam",
      target({
        targetIds: ["1", "2"],
        targetRefs: [
          { emailId: "1", accountId: "a" },
          { emailId: "2", accountId: "a" },
        ],
        isMulti: true,
        focusedRole: "spam",
      }),
      [
        "Reply",
        "Reply all",
        "Forward",
        "—",
        "Mark as read",
        "Mark as unread",
        "Star",
        "—",
        "Archive",
        "Move 2 to trash",
        "Move to…",
        "—",
        "Not spam (2)",
      ],
    ],
  ])("%s", (_, t, expected) => {
    expect(labels(menu(t))).toEqual(expected);
  });

  it("prints the chords and offers trash instead of a delete the provider cannot do", () => {
    const entries = menu(target({ focusedRole: "trash" }), fakeState([connected("a", "google")]));
    expect(item(entries, "Reply all")?.shortcut).toBe("Ctrl+Shift+R");
    expect(item(entries, "Archive")?.shortcut).toBe("E");
    expect(item(entries, "Move to trash")).toMatchObject({ shortcut: "⌫", destructive: true });
  });

  it("acts on every target with its own account", () => {
    const state = fakeState([connected("a"), connected("b")]);
    const t = target({
      targetIds: ["1", "1"],
      targetRefs: [
        { emailId: "1", accountId: "a" },
        { emailId: "1", accountId: "b" },
      ],
      isMulti: true,
      isMultiSelection: true,
    });
    item(menu(t, state), "Archive")?.onSelect();
    expect(state.archiveEmail.mock.calls).toEqual([
      ["1", "a"],
      ["1", "b"],
    ]);
  });
});

describe("snooze menu", () => {
  it("disables what no longer applies at 19:30 and snoozes each account's messages once", () => {
    const snoozeEmails = vi.fn<InboxState["snoozeEmails"]>(async () => undefined);
    const state = { snoozeTimes: DEFAULT_SNOOZE_TIMES, snoozeEmails };
    const evening = new Date(2026, 11, 16, 19, 30);
    const refs = [
      { emailId: "1", accountId: "a" },
      { emailId: "2", accountId: "a" },
      { emailId: "1", accountId: "b" },
    ];
    const items = snoozeMenuItems(state, refs, evening);
    expect(items.filter((i) => i.disabled).map((i) => i.label)).toEqual(["Later today", "Tonight"]);
    const tomorrow = items.find((i) => i.label.startsWith("Tomorrow"));
    expect(tomorrow?.label).toMatch(/^Tomorrow.* {2}· {2}/);
    tomorrow?.onSelect();
    expect(snoozeEmails.mock.calls.map(([ids, , account]) => [ids, account])).toEqual([
      [["1", "2"], "a"],
      [["1"], "b"],
    ]);
  });
});
