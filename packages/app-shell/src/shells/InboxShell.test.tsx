// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { getQueryClient } from "@corvanta/database/readCache/queryClient";
import { ThemeProvider } from "@corvanta/ui/theme";

import { emitMouseNavGesture } from "../services/nativeInput/nativeInput";
import { dispatch, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { requestAccountRemoval } from "./inbox/accountRemovalRequest";
import { InboxShell } from "./InboxShell";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
const store = () => useInboxStore.getState();

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <QueryClientProvider client={getQueryClient()}>
        <ThemeProvider mode="light" variant="default">
          <InboxShell />
        </ThemeProvider>
      </QueryClientProvider>,
    ),
  );
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  resetShortcutsForTests();
  vi.restoreAllMocks();
});

const focus = () => [store().focusedMailboxId, store().focusedAccountIdOfMailbox];
const press = (direction: "back" | "forward") => act(() => emitMouseNavGesture(direction));
const buttonNamed = (name: string) =>
  [...document.querySelectorAll("button")].find(
    (each) => each.getAttribute("aria-label") === name || each.textContent === name,
  );

describe("the inbox shell's location history", () => {
  it("walks back and forward over the folders visited, after closing an open surface first", () => {
    act(() => store().setFocusedMailboxId("INBOX", "a1"));
    act(() => store().setFocusedMailboxId("Archive", "a1"));
    act(() => store().setFocusedMailboxId("INBOX", "b2"));

    press("back");
    expect(focus()).toEqual(["Archive", "a1"]);
    press("back");
    expect(focus()).toEqual(["INBOX", "a1"]);
    press("forward");
    expect(focus()).toEqual(["Archive", "a1"]);

    // A Back with a context menu open only closes the menu.
    act(() => store().openContextMenu({ x: 1, y: 1, items: [] }));
    press("back");
    expect(store().contextMenu).toBeNull();
    expect(focus()).toEqual(["Archive", "a1"]);
    // Back then Forward lands where it was: no ping-pong entry was recorded on the way.
    press("back");
    press("forward");
    press("forward");
    expect(focus()).toEqual(["INBOX", "b2"]);
    press("forward");
    expect(focus()).toEqual(["INBOX", "b2"]);
  });
});

describe("list-only reading", () => {
  it("shows the reader with its back bar for a selected message, and leaves it by the bar or Escape", () => {
    act(() => useInboxStore.setState({ readingPanePosition: "none", selectedEmailId: "INBOX\u00001" }));
    expect(buttonNamed("Back to message list (Esc)")).toBeUndefined();

    act(() => void dispatch({ key: "enter" }));
    expect(store().listOnlyReaderOpen).toBe(true);
    expect(buttonNamed("Back to message list (Esc)")?.textContent).toBe("‹ Back");
    act(() => buttonNamed("Back to message list (Esc)")?.click());
    expect(store().listOnlyReaderOpen).toBe(false);

    act(() => store().setListOnlyReaderOpen(true));
    act(() => void dispatch({ key: "escape" }));
    expect(store().listOnlyReaderOpen).toBe(false);
    expect(buttonNamed("Back to message list (Esc)")).toBeUndefined();
  });

  it("clears a reader flag left over once nothing is selected, so no empty reader shows", () => {
    act(() =>
      useInboxStore.setState({
        readingPanePosition: "none",
        listOnlyReaderOpen: true,
        selectedEmailId: null,
      }),
    );
    expect(store().listOnlyReaderOpen).toBe(false);
    expect(buttonNamed("Back to message list (Esc)")).toBeUndefined();
  });
});

describe("the hidden-view guard", () => {
  it.each([
    ["__view__calendar", { showCalendar: false }],
    ["__view__contacts", { showContacts: false }],
  ])("moves a focus restored onto the hidden %s to the unified inbox", (view, hidden) => {
    act(() => useInboxStore.setState({ ...hidden, focusedMailboxId: view, focusedAccountIdOfMailbox: null }));
    expect(focus()).toEqual(["__view__all-inboxes", null]);
  });

  it("leaves a shown view alone", () => {
    act(() =>
      useInboxStore.setState({ focusedMailboxId: "__view__calendar", focusedAccountIdOfMailbox: null }),
    );
    expect(focus()).toEqual(["__view__calendar", null]);
  });
});

describe("the remove-account confirmation", () => {
  it("asks before removing, cancels without removing, and removes the account confirmed", () => {
    const removeAccount = vi.fn();
    useInboxStore.setState({ removeAccount } as never);
    const ada = { id: "a1", displayName: "Ada", email: "ada@example.org" };
    const dialog = () => document.querySelector('[role="dialog"]');

    act(() => requestAccountRemoval(ada));
    expect(dialog()?.textContent).toContain("Remove this account?");
    expect(dialog()?.textContent).toContain(
      "Remove Ada (ada@example.org) from Corvanta? The local cache for this account will be deleted",
    );
    act(() => buttonNamed("Cancel")?.click());
    expect(dialog()).toBeNull();
    expect(removeAccount).not.toHaveBeenCalled();

    act(() => requestAccountRemoval(ada));
    act(() => buttonNamed("Remove")?.click());
    expect(dialog()).toBeNull();
    expect(removeAccount).toHaveBeenCalledExactlyOnceWith("a1");
  });
});
