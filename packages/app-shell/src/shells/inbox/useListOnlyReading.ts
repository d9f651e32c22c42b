import { useEffect } from "react";

import { useShortcut, useShortcutScope } from "../../shortcuts";
import { useInboxStore, type InboxState } from "../../stores/inboxStore";
import { composeOf, minimizeCompose } from "./shellStore";

/** Whether the list-only layout shows the reader instead of the list. */
export function listOnlyReading(state: InboxState): boolean {
  if (composeOf(state) !== null) return true;
  return state.listOnlyReaderOpen && (state.selectedEmailId !== null || state.selectedThreadId !== null);
}

/** Leaves the reader: a draft is parked, never dropped. */
export function leaveListOnlyReader(): void {
  const state = useInboxStore.getState();
  if (composeOf(state) !== null) void minimizeCompose(state);
  else state.setListOnlyReaderOpen(false);
}

/** The list-only layout's reader flag, its stale-flag rule and its keys. */
export function useListOnlyReading(): boolean {
  const position = useInboxStore((state) => state.readingPanePosition);
  const reading = useInboxStore(listOnlyReading);
  const stale = useInboxStore(
    (state) =>
      state.readingPanePosition === "none" &&
      state.listOnlyReaderOpen &&
      state.selectedEmailId === null &&
      state.selectedThreadId === null &&
      composeOf(state) === null,
  );
  useEffect(() => {
    // A flag left from an earlier selection never shows an empty reader.
    if (stale) useInboxStore.getState().setListOnlyReaderOpen(false);
  }, [stale]);

  const listOnly = position === "none";
  const readerOn = listOnly && reading;
  useShortcutScope("list-only-reader", readerOn);
  useShortcutScope("list-only-list", listOnly && !reading);
  const composeClosed = () => composeOf(useInboxStore.getState()) === null;
  useShortcut("escape", leaveListOnlyReader, { scope: "list-only-reader" });
  useShortcut("arrowright", () => useInboxStore.getState().selectNextInList(), {
    scope: "list-only-reader",
    when: composeClosed,
  });
  useShortcut("arrowleft", () => useInboxStore.getState().selectPrevInList(), {
    scope: "list-only-reader",
    when: composeClosed,
  });
  useShortcut("enter", () => useInboxStore.getState().setListOnlyReaderOpen(true), {
    scope: "list-only-list",
    when: () => useInboxStore.getState().selectedEmailId !== null,
  });
  return listOnly && reading;
}
