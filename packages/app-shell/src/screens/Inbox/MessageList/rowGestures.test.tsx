// @vitest-environment jsdom
import { act, useEffect, useRef } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { clearFolderRows, registerFolderRow } from "../../../lib/folderRowRegistry";
import { emitSwipeGesture, registerNativeInputHooks, type PointHandler } from "../../../services/nativeInput";
import { registerSyncEngine } from "../../../startup/syncEngineRegistry";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { useMessageDrag } from "./drag/useMessageDrag";
import { BulkDeleteCard } from "./ListBodyStates";
import { email, threadGroup } from "./listFixtures";
import type { MessageListItem } from "./listItems";
import { MessageRow } from "./MessageRow";
import { RowEnvironment } from "./rowEnvironment";
import { LONG_PRESS_MS } from "./rowHooks";
import { resolveSwipeEmail } from "./swipe/rowTargets";
import { storeSwipeDeps } from "./swipe/storeSwipeDeps";
import { swipeRowNativeId } from "./swipe/swipeRowId";
import { useMessageListSwipe, type SwipeView } from "./swipe/useMessageListSwipe";
import { HOVER_PREFETCH_DELAY_MS, ThreadRow } from "./ThreadRow";

// The platform's drag reports, fed by the test as the pointer forwarder would.
const dragHandlers = new Set<PointHandler>();
const upHandlers = new Set<PointHandler>();
function useSubscribed(set: Set<PointHandler>, handler: PointHandler) {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    const entry: PointHandler = (x, y) => latest.current(x, y);
    set.add(entry);
    return () => void set.delete(entry);
  }, [set]);
}
const noHook = () => undefined;
const prioritizeBody = vi.fn();

beforeAll(() => {
  registerNativeInputHooks({
    useRightClickHandler: noHook,
    useMouseDragHandler: (handler) => useSubscribed(dragHandlers, handler),
    useMouseUpHandler: (handler) => useSubscribed(upHandlers, handler),
    useDeleteKeyHandler: noHook,
    useArrowKeyHandler: noHook,
    useKeyShortcutHandler: noHook,
    useScrollWheelHandler: noHook,
    useMouseNavHandler: noHook,
  });
  registerSyncEngine({ prioritizeBody } as unknown as SyncEngine);
});

const view = reactRootPerTest();
const AT = new Date(2026, 2, 18, 9, 0);
// The same IMAP id in two accounts of the unified inbox.
const SHARED_ID = "INBOX\u00007";
const inA = email(SHARED_ID, AT, { accountId: "a", subject: "From a" });
const inB = email(SHARED_ID, AT, { accountId: "b", subject: "From b" });
const ITEMS: MessageListItem[] = [
  { kind: "email", key: "a", email: inA },
  { kind: "email", key: "b", email: inB },
];

const archiveEmail = vi.fn(async () => undefined);
const trashEmail = vi.fn(async () => undefined);
const dropEmailsOnMailbox = vi.fn(async () => undefined);

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  useInboxStore.setState({
    archiveEmail,
    trashEmail,
    dropEmailsOnMailbox,
    swipeConfig: { rightShort: "read", rightLong: "none", leftShort: "archive", leftLong: "trash" },
  });
});
afterEach(() => {
  vi.clearAllMocks();
  vi.useRealTimers();
  clearFolderRows();
});

const byLabel = (label: string) => document.querySelector(`[aria-label="${label}"]`);

describe("swipe controller", () => {
  const seen: { view?: SwipeView } = {};
  function SwipeProbe() {
    const swipeView = useMessageListSwipe({
      rowWidth: 500,
      resolve: (target) => resolveSwipeEmail(ITEMS, target),
      deps: (start) => storeSwipeDeps({ mailboxesOf: () => [], startPoint: () => start }),
    });
    useEffect(() => {
      seen.view = swipeView;
    });
    return null;
  }
  const swipe = (rowId: string | undefined, offsets: number[]) =>
    act(() => {
      emitSwipeGesture({ phase: "begin", translationX: offsets[0] ?? 0, rowId, x: 5, y: 5 });
      for (const offset of offsets.slice(1)) emitSwipeGesture({ phase: "update", translationX: offset });
      emitSwipeGesture({ phase: "end", translationX: offsets[offsets.length - 1] ?? 0 });
    });

  it("acts on the swiped row's own account when ids repeat across accounts", () => {
    act(() => view.root.render(<SwipeProbe />));
    swipe(swipeRowNativeId({ kind: "email", emailId: SHARED_ID, accountId: "b" }), [-10, -80]);
    expect(archiveEmail).toHaveBeenCalledExactlyOnceWith(SHARED_ID, "b");
  });

  it.each([
    ["below the short distance", -40, 0, 0],
    ["past the long distance", -200, 0, 1],
  ])("a swipe %s on a 500 px list", (_, offset, archives, trashes) => {
    act(() => view.root.render(<SwipeProbe />));
    swipe(swipeRowNativeId({ kind: "email", emailId: SHARED_ID, accountId: "a" }), [offset]);
    expect(archiveEmail).toHaveBeenCalledTimes(archives);
    expect(trashEmail).toHaveBeenCalledTimes(trashes);
  });

  it("shows the action on the moving row while the gesture runs", () => {
    act(() => view.root.render(<SwipeProbe />));
    const rowId = swipeRowNativeId({ kind: "email", emailId: SHARED_ID, accountId: "a" });
    act(() => emitSwipeGesture({ phase: "begin", translationX: -90, rowId }));
    expect(seen.view).toMatchObject({ activeRowId: rowId, swipeX: -90, side: "left", action: "archive" });
    act(() => emitSwipeGesture({ phase: "cancel", translationX: -90 }));
    expect(seen.view).toMatchObject({ swipeX: 0, springing: true });
    expect(archiveEmail).not.toHaveBeenCalled();
  });

  it("ignores a gesture that begins over no row, with nothing hovered", () => {
    act(() => view.root.render(<SwipeProbe />));
    swipe(undefined, [-200]);
    expect(seen.view?.activeRowId).toBeNull();
    expect(archiveEmail).not.toHaveBeenCalled();
    expect(trashEmail).not.toHaveBeenCalled();
  });

  it("falls back to the hovered row, with its account", () => {
    act(() => view.root.render(<SwipeProbe />));
    act(() => useInboxStore.getState().setHoveredEmailId(SHARED_ID, "b"));
    swipe(undefined, [-80]);
    expect(archiveEmail).toHaveBeenCalledExactlyOnceWith(SHARED_ID, "b");
  });
});

describe("message rows", () => {
  const onPress = vi.fn();
  const renderRow = () =>
    act(() =>
      view.root.render(
        <RowEnvironment>
          <MessageRow
            email={{ ...inB, categories: ["Work", "Travel", " Work "] }}
            selected={false}
            onPress={onPress}
          />
        </RowEnvironment>,
      ),
    );
  const row = () => document.querySelector('[role="option"]') as HTMLElement;
  const pointer = (target: Element, type: string, init: PointerEventInit = {}) =>
    act(() => {
      // jsdom has no PointerEvent; React reads the same fields from a MouseEvent.
      target.dispatchEvent(new MouseEvent(type, { bubbles: type !== "pointerenter", button: 0, ...init }));
    });

  it("shows drawn quick actions on hover, and trashing does not press the row", () => {
    renderRow();
    expect(byLabel("Move message to trash")).toBeNull();
    pointer(row(), "pointerover");
    const trash = byLabel("Move message to trash") as HTMLElement;
    expect(trash.querySelector("svg")).not.toBeNull();
    expect(trash.textContent).toBe("");
    expect(useInboxStore.getState()).toMatchObject({ hoveredEmailId: SHARED_ID, hoveredEmailAccountId: "b" });
    act(() => trash.click());
    expect(trashEmail).toHaveBeenCalledExactlyOnceWith(SHARED_ID, "b");
    expect(onPress).not.toHaveBeenCalled();
  });

  it("shows one label and how many more, and the sender's initials", () => {
    renderRow();
    expect(row().textContent).toContain("Work+1");
    // The address's local part is "INBOX\u00007": its first two letters.
    expect(row().querySelector("[data-avatar]")?.textContent).toBe("IN");
  });

  it("opens the row's menu after a held press, without pressing the row", () => {
    vi.useFakeTimers();
    renderRow();
    const menus: MouseEvent[] = [];
    const onMenu = (event: MouseEvent) => menus.push(event);
    document.addEventListener("contextmenu", onMenu);
    try {
      pointer(row(), "pointerdown", { clientX: 40, clientY: 30 });
      act(() => vi.advanceTimersByTime(LONG_PRESS_MS - 1));
      expect(menus).toHaveLength(0);
      act(() => vi.advanceTimersByTime(1));
      expect(menus.map((event) => [event.clientX, event.clientY])).toEqual([[40, 30]]);
      expect(useInboxStore.getState().hoveredEmailAccountId).toBe("b");
      pointer(row(), "pointerup");
      act(() => row().click());
      expect(onPress).not.toHaveBeenCalled();
      // A short press after it is an ordinary click again.
      pointer(row(), "pointerdown");
      pointer(row(), "pointerup");
      act(() => row().click());
      expect(onPress).toHaveBeenCalledTimes(1);
    } finally {
      document.removeEventListener("contextmenu", onMenu);
    }
  });

  it("a press that moves is a drag, not a long press", () => {
    vi.useFakeTimers();
    renderRow();
    const onMenu = vi.fn();
    document.addEventListener("contextmenu", onMenu);
    pointer(row(), "pointerdown", { clientX: 40, clientY: 30 });
    pointer(row(), "pointermove", { clientX: 46, clientY: 33 });
    act(() => vi.advanceTimersByTime(LONG_PRESS_MS));
    document.removeEventListener("contextmenu", onMenu);
    expect(onMenu).not.toHaveBeenCalled();
  });
});

describe("thread rows", () => {
  const members = [
    email("m1", AT, { accountId: "b", threadId: "T" }),
    email("m2", AT, { accountId: "b", threadId: "T" }),
  ];
  const group = threadGroup(members, { unreadCount: 1 });
  const renderThread = (shown = true) =>
    act(() =>
      view.root.render(
        <RowEnvironment>
          {shown ? (
            <ThreadRow
              group={group}
              accountId="b"
              selected={false}
              onPress={() => undefined}
              onToggleExpand={() => undefined}
            />
          ) : null}
        </RowEnvironment>,
      ),
    );

  it("fetches the newest body first after resting on the row, and not when the pointer leaves sooner", () => {
    vi.useFakeTimers();
    renderThread();
    const row = document.querySelector('[role="option"]') as HTMLElement;
    act(() => row.dispatchEvent(new MouseEvent("pointerover", { bubbles: true })));
    act(() => row.dispatchEvent(new MouseEvent("pointerout", { bubbles: true })));
    act(() => vi.advanceTimersByTime(HOVER_PREFETCH_DELAY_MS * 2));
    expect(prioritizeBody).not.toHaveBeenCalled();
    act(() => row.dispatchEvent(new MouseEvent("pointerover", { bubbles: true })));
    act(() => vi.advanceTimersByTime(HOVER_PREFETCH_DELAY_MS - 1));
    expect(prioritizeBody).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(prioritizeBody).toHaveBeenCalledExactlyOnceWith("b", "m2");
    expect(row.textContent).toContain("(2)");
  });

  it("does nothing once the row has left the list before its rest or held press ends", () => {
    vi.useFakeTimers();
    const menus = vi.fn();
    document.addEventListener("contextmenu", menus);
    try {
      renderThread(true);
      const row = document.querySelector('[role="option"]') as HTMLElement;
      act(() => row.dispatchEvent(new MouseEvent("pointerover", { bubbles: true })));
      act(() => row.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 })));
      renderThread(false);
      act(() => vi.advanceTimersByTime(LONG_PRESS_MS * 2));
      expect(prioritizeBody).not.toHaveBeenCalled();
      expect(menus).not.toHaveBeenCalled();
    } finally {
      document.removeEventListener("contextmenu", menus);
    }
  });
});

describe("message drags", () => {
  function DragProbe() {
    useMessageDrag(() => ITEMS);
    return null;
  }
  const report = (x: number, y: number) => act(() => dragHandlers.forEach((handler) => handler(x, y)));
  const release = (x: number, y: number) => act(() => upHandlers.forEach((handler) => handler(x, y)));
  const folder = (mailboxId: string, accountId: string, role: string | null, top: number) =>
    registerFolderRow({ mailboxId, accountId, role, top, height: 30, left: 0, width: 200 });

  beforeEach(() => {
    act(() => view.root.render(<DragProbe />));
    useInboxStore.getState().setHoveredEmailId(SHARED_ID, "b");
    folder("Work", "b", null, 100);
    folder("Work", "a", null, 140);
    folder("Sent", "b", "sent", 180);
  });

  const startDrag = () => {
    report(300, 300);
    report(303, 304);
    expect(useInboxStore.getState().draggingEmailIds).toBeNull();
    report(304, 304);
  };

  it("starts after 8 px with the grabbed row of its own account", async () => {
    startDrag();
    await act(async () => undefined);
    expect(useInboxStore.getState()).toMatchObject({
      draggingEmailIds: [SHARED_ID],
      draggingEmailSourceAccountId: "b",
      selectedEmailId: SHARED_ID,
    });
    expect(useInboxStore.getState().draggingEmailFront?.subject).toBe("From b");
  });

  it.each([
    ["its own account's folder", "valid", 110, "Work"],
    ["the same folder name in another account", "invalid", 150, null],
    ["a folder with a role other than the inbox", "invalid", 190, null],
    ["no folder", null, 400, null],
  ] as const)("over %s the drop is %s", (_, validity, y, dropped) => {
    startDrag();
    report(50, y);
    expect(useInboxStore.getState().draggingEmailTargetValidity).toBe(validity);
    release(50, y);
    expect(dropEmailsOnMailbox).toHaveBeenCalledExactlyOnceWith(dropped);
  });

  it("is cancelled by Escape", () => {
    startDrag();
    act(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(useInboxStore.getState().draggingEmailIds).toBeNull();
    release(50, 110);
    expect(dropEmailsOnMailbox).not.toHaveBeenCalled();
  });

  it("does nothing for a press that began over no row", () => {
    useInboxStore.getState().setHoveredEmailId(null, null);
    report(300, 300);
    act(() => useInboxStore.getState().setHoveredEmailId(SHARED_ID, "b"));
    report(340, 300);
    expect(useInboxStore.getState().draggingEmailIds).toBeNull();
  });
});

describe("the bulk-delete card", () => {
  it.each([
    [3, 200, "4%"],
    [150, 200, "75%"],
  ])("shows %i of %i with the bar at %s", (completed, total, width) => {
    act(() =>
      view.root.render(<BulkDeleteCard label="Cleaning up trash…" completed={completed} total={total} />),
    );
    const card = document.querySelector('[role="status"][aria-label="Cleaning up trash…"]') as HTMLElement;
    expect(card.textContent).toBe(`Cleaning up trash…${completed} of ${total} messages`);
    const fill = card.querySelector('[role="progressbar"] > div') as HTMLElement;
    expect(fill.style.width).toBe(width);
  });
});
