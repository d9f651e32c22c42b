import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { clearFolderRows, registerFolderRow } from "../../lib/folderRowRegistry";
import { useInboxStore } from "../inboxStore";
import { useMobileUiStore } from "../mobileUiStore";
import { registerDropActions, type DropTargetMailbox } from "./dropActions";
import type { NavLocation } from "./navHistorySlice";

const initial = useInboxStore.getState();
const store = () => useInboxStore.getState();
const front = { id: "e1", fromName: "A", fromEmail: "a@x", subject: "S", receivedAtMs: 1, isRead: false };

beforeEach(() => useInboxStore.setState(initial, true));
afterEach(() => {
  registerDropActions(null);
  clearFolderRows();
  vi.useRealTimers();
});

describe("toasts", () => {
  it("gives an id of the time and six base-36 characters, with the defaults", () => {
    vi.useFakeTimers({ now: 1_700_000_000_123 });
    const id = store().pushToast({ message: "Archived" });
    expect(id).toMatch(/^toast-1700000000123-[0-9a-z]{6}$/);
    expect(store().toasts).toEqual([{ id, message: "Archived", kind: "info", durationMs: 4000, count: 1 }]);
  });

  it.each(["", "   "])("shows nothing for the message %j but still answers an id", (message) => {
    expect(store().pushToast({ message })).toMatch(/^toast-/);
    expect(store().toasts).toEqual([]);
  });

  it("coalesces a repeat of the shown key through pluralize, and another key replaces it", () => {
    const pluralize = (count: number) => `${count} messages archived`;
    store().pushToast({ message: "Message archived", dedupeKey: "archive", pluralize });
    const second = store().pushToast({ message: "Message archived", dedupeKey: "archive", pluralize });
    expect(store().toasts).toEqual([
      expect.objectContaining({ id: second, message: "2 messages archived", count: 2 }),
    ]);
    store().pushToast({ message: "Moved", dedupeKey: "move", kind: "success", durationMs: 900 });
    expect(store().toasts).toEqual([
      expect.objectContaining({ message: "Moved", count: 1, kind: "success", durationMs: 900 }),
    ]);
  });

  it("counts a shown toast without a count as one, and a blank plural changes nothing", () => {
    useInboxStore.setState({
      toasts: [{ id: "t", message: "x", kind: "info", durationMs: 1, dedupeKey: "k" }],
    });
    store().pushToast({ message: "y", dedupeKey: "k" });
    expect(store().toasts[0]).toMatchObject({ message: "y", count: 2 });
    store().pushToast({ message: "y", dedupeKey: "k", pluralize: () => " " });
    expect(store().toasts[0]).toMatchObject({ message: "y", count: 2 });
  });

  it("dismisses by id", () => {
    const id = store().pushToast({ message: "x" });
    store().dismissToast("other");
    expect(store().toasts).toHaveLength(1);
    store().dismissToast(id);
    expect(store().toasts).toEqual([]);
  });
});

describe("pane geometry", () => {
  it.each<[string, () => void, Partial<ReturnType<typeof store>>]>([
    ["a narrow sidebar is raised to 200", () => store().setSidebarWidth(150), { sidebarWidth: 200 }],
    ["a sidebar width is rounded", () => store().setSidebarWidth(311.6), { sidebarWidth: 312 }],
    ["a list width is rounded", () => store().setMessageListWidth(99.4), { messageListWidth: 99 }],
    [
      "a low bottom pane is raised to 160",
      () => store().setReadingPaneHeight(120),
      { readingPaneHeight: 160 },
    ],
    [
      "a layout change closes the full-column reader",
      () => {
        store().setListOnlyReaderOpen(true);
        store().setReadingPanePosition("none");
      },
      { readingPanePosition: "none", listOnlyReaderOpen: false },
    ],
  ])("%s", (_name, act, expected) => {
    act();
    expect(store()).toMatchObject(expected);
  });
});

describe("hover and the hidden set", () => {
  it("writes a hover only when the pair changes and keeps the account when clearing", () => {
    store().setHoveredEmailId("e1", "a1");
    const before = store();
    store().setHoveredEmailId("e1", "a1");
    expect(store()).toBe(before);
    store().setHoveredEmailId(null);
    expect(store()).toMatchObject({ hoveredEmailId: null, hoveredEmailAccountId: "a1" });
  });

  it("keeps the same map when releasing ids that were not hidden", () => {
    store().hideEmailIdsFromFolders(["e1", "e2"]);
    const map = store().foldersHiddenEmailIds;
    store().releaseHiddenEmailIds(["zz"]);
    expect(store().foldersHiddenEmailIds).toBe(map);
    store().releaseHiddenEmailIds(["e1"]);
    expect([...store().foldersHiddenEmailIds.keys()]).toEqual(["e2"]);
  });
});

describe("dragging", () => {
  const mailboxes: Record<string, DropTargetMailbox> = {
    Projects: { accountId: "a1", role: null },
    INBOX: { accountId: "a1", role: "inbox" },
    Trash: { accountId: "a1", role: "trash" },
    Theirs: { accountId: "a2", role: null },
  };
  let moves: string[][];

  beforeEach(() => {
    moves = [];
    registerDropActions({
      readMailbox: async (_account, id) => {
        if (id === "Broken") throw new Error("read failed");
        return mailboxes[id] ?? null;
      },
      moveEmailToMailbox: async (id, target, account) => void moves.push([id, target, account]),
      moveMailboxToParent: async (id, parent, account) =>
        void moves.push(["folder", id, String(parent), String(account)]),
    });
    registerFolderRow({ mailboxId: "Projects", accountId: "a1", top: 100, height: 30, left: 0, width: 240 });
  });

  it("commits a drop on the account's own folder, moving each message, with the row's centre", async () => {
    store().startDraggingEmails(["e1", "e2"], "a1", front, 500, 300);
    store().updateEmailDragPosition(120, 110);
    await store().dropEmailsOnMailbox("Projects");
    expect(store().lastEmailDropEvent).toMatchObject({
      outcome: "commit",
      sourceAccountId: "a1",
      targetMailboxId: "Projects",
      targetCenter: { x: 120, y: 115 },
      sourceCenter: { x: 500, y: 300 },
      droppedIds: ["e1", "e2"],
    });
    expect(moves).toEqual([
      ["e1", "Projects", "a1"],
      ["e2", "Projects", "a1"],
    ]);
    expect(store().draggingEmailIds).toBeNull();
  });

  it.each(["Trash", "Theirs", "Broken", "Missing", null])(
    "cancels a drop on %s and moves nothing",
    async (target) => {
      store().startDraggingEmails(["e1"], "a1", front, 5, 6);
      await store().dropEmailsOnMailbox(target);
      expect(store().lastEmailDropEvent).toMatchObject({
        outcome: "cancel",
        targetMailboxId: null,
        targetCenter: null,
      });
      expect(moves).toEqual([]);
    },
  );

  it("commits on the inbox too", async () => {
    store().startDraggingEmails(["e1"], "a1", front, 5, 6);
    await store().dropEmailsOnMailbox("INBOX");
    expect(store().lastEmailDropEvent?.outcome).toBe("commit");
  });

  it("starts no message drag over another drag or without ids, and a cancel records the start", () => {
    store().startDraggingEmails([], "a1", front, 1, 1);
    expect(store().draggingEmailIds).toBeNull();
    store().startDraggingMailbox("Projects", 1, 1);
    store().startDraggingEmails(["e1"], "a1", front, 1, 1);
    expect(store().draggingEmailIds).toBeNull();
    store().cancelDragging();
    store().setHoveredMailboxId("Projects", "a1");
    store().startDraggingEmails(["e1"], "a1", front, 7, 8);
    expect(store().hoveredMailboxId).toBeNull();
    store().cancelDraggingEmails();
    expect(store().lastEmailDropEvent).toMatchObject({
      outcome: "cancel",
      sourceCenter: { x: 7, y: 8 },
      droppedIds: ["e1"],
    });
  });

  it("moves a dragged folder under the target, and a drop on itself only ends the drag", async () => {
    store().startDraggingMailbox("Projects", 1, 1);
    store().dropOnMailbox("Projects");
    expect(store().draggingMailboxId).toBeNull();
    store().startDraggingMailbox("Projects", 1, 1, "a2");
    store().dropOnMailbox(null);
    await Promise.resolve();
    // Folder ids repeat across accounts: the move names the dragged folder's own account.
    expect(moves).toEqual([["folder", "Projects", "null", "a2"]]);
    expect(store().dragPosition).toBeNull();
    expect(store().draggingMailboxAccountId).toBeNull();
  });
});

describe("back and forward history", () => {
  const at = (n: number): NavLocation => ({
    focusedMailboxId: `m${n}`,
    focusedAccountId: "a",
    selectedEmailId: null,
    selectedThreadId: null,
    selectedThreadAccountId: null,
    inboxView: "inbox",
  });

  it("records a repeated location once and keeps the newest 50", () => {
    store().recordNavLocation(at(0));
    store().recordNavLocation(at(0));
    expect(store().navBack).toHaveLength(1);
    for (let n = 1; n <= 50; n++) store().recordNavLocation(at(n));
    expect(store().navBack).toHaveLength(50);
    expect(store().navBack[0]).toEqual(at(1));
  });

  it("walks back and forward, and a new location ends the forward branch", () => {
    store().recordNavLocation(at(1));
    store().recordNavLocation(at(2));
    expect(store().popNavBack(at(3))).toEqual(at(2));
    expect(store().popNavForward(at(2))).toEqual(at(3));
    expect(store().popNavForward(at(3))).toBeNull();
    store().popNavBack(at(3));
    store().recordNavLocation(at(9));
    expect(store().navForward).toEqual([]);
    expect(useInboxStore.getState().popNavBack(at(0))).toEqual(at(9));
  });

  it("records nothing while a location is being applied", () => {
    store().setNavApplying(true);
    store().recordNavLocation(at(1));
    expect(store().navBack).toEqual([]);
  });
});

describe("the phone flags", () => {
  it("rounds the toast offset, never below 0, and writes only changes", () => {
    const listener = vi.fn();
    const unsubscribe = useMobileUiStore.subscribe(listener);
    useMobileUiStore.getState().setMobileToastBottomOffset(12.6);
    useMobileUiStore.getState().setMobileToastBottomOffset(13.2);
    useMobileUiStore.getState().setMobileToastBottomOffset(-5);
    expect(useMobileUiStore.getState().mobileToastBottomOffset).toBe(0);
    expect(listener).toHaveBeenCalledTimes(2);
    unsubscribe();
  });
});

describe("opening settings", () => {
  it("shows the window where it was left, or on the section asked for", () => {
    store().setSettingsSection("privacy");
    store().openSettings();
    expect(store()).toMatchObject({ showSettings: true, settingsSection: "privacy" });
    store().setShowSettings(false);
    store().openSettings("help");
    expect(store()).toMatchObject({ showSettings: true, settingsSection: "help" });
  });
});
