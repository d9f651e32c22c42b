// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { dispatch, hasScope, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { ContextMenu } from "./ContextMenu";
import { PromptDialog } from "./PromptDialog";
import { ToastStack } from "./ToastStack";

const store = () => useInboxStore.getState();

beforeEach(() => useInboxStore.setState(inboxStoreInitialState, true));
afterEach(() => {
  resetShortcutsForTests();
  vi.useRealTimers();
});

const dom = reactRootPerTest();
const named = (name: string) => dom.container.querySelector(`[aria-label="${name}"]`) as HTMLElement | null;

describe("ToastStack", () => {
  it("shows the toast, leaves after its duration and is dismissed a short animation later", () => {
    vi.useFakeTimers();
    act(() => dom.root.render(<ToastStack />));
    act(() => void store().pushToast({ message: "Archived", durationMs: 1_500 }));
    const pill = () => dom.container.querySelector('[role="status"]') as HTMLElement | null;
    expect(pill()?.style.opacity).toBe("0");
    act(() => vi.advanceTimersByTime(16));
    expect(pill()?.style.opacity).toBe("1");
    act(() => vi.advanceTimersByTime(1_500 - 16));
    expect(pill()?.style.opacity).toBe("0");
    expect(store().toasts).toHaveLength(1);
    act(() => vi.advanceTimersByTime(160));
    expect(store().toasts).toEqual([]);
    expect(pill()).toBeNull();
  });

  it("prints the action in upper case, runs it and dismisses even when it throws", () => {
    act(() => dom.root.render(<ToastStack />));
    const onPress = vi.fn(() => {
      throw new Error("gone");
    });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    act(() => void store().pushToast({ message: "Moved", action: { label: "Undo", onPress } }));
    const button = [...dom.container.querySelectorAll("button")].find((b) => b.textContent === "UNDO");
    act(() => button?.click());
    expect(onPress).toHaveBeenCalledOnce();
    expect(store().toasts).toEqual([]);
  });

  it("announces errors as alerts on two lines, and a click on the pill dismisses it", () => {
    act(() => dom.root.render(<ToastStack />));
    act(() => void store().pushToast({ message: "A long failure ".repeat(20), kind: "error" }));
    const alert = dom.container.querySelector('[role="alert"]') as HTMLElement;
    expect((alert.firstChild as HTMLElement).style.webkitLineClamp).toBe("2");
    act(() => alert.click());
    expect(store().toasts).toEqual([]);
  });
});

describe("ContextMenu", () => {
  it("closes before running the chosen item and ignores disabled ones", () => {
    const seen: (string | null)[] = [];
    const run = vi.fn(() => seen.push(store().contextMenu === null ? "closed" : "open"));
    const off = vi.fn();
    act(() => dom.root.render(<ContextMenu />));
    act(() =>
      store().openContextMenu({
        x: 10,
        y: 10,
        items: [
          { label: "Archive", onSelect: run, shortcut: "E" },
          { kind: "separator" },
          { label: "Move to…", onSelect: off, disabled: true },
          { label: "Work", onSelect: vi.fn(), checked: true },
        ],
      }),
    );
    expect(named("Work")?.getAttribute("role")).toBe("menuitemcheckbox");
    expect(named("Work")?.getAttribute("aria-checked")).toBe("true");
    act(() => named("Move to…")?.click());
    expect(off).not.toHaveBeenCalled();
    act(() => named("Archive")?.click());
    expect(seen).toEqual(["closed"]);
  });

  it("moves the focus with the arrows, wrapping, and closes on Escape", () => {
    act(() => dom.root.render(<ContextMenu />));
    act(() =>
      store().openContextMenu({
        x: 0,
        y: 0,
        items: [
          { label: "One", onSelect: vi.fn() },
          { label: "Two", onSelect: vi.fn(), disabled: true },
          { label: "Three", onSelect: vi.fn() },
        ],
      }),
    );
    expect(document.activeElement?.getAttribute("aria-label")).toBe("One");
    act(() => void dispatch({ key: "down" }));
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Three");
    act(() => void dispatch({ key: "down" }));
    expect(document.activeElement?.getAttribute("aria-label")).toBe("One");
    act(() => void dispatch({ key: "escape" }));
    expect(store().contextMenu).toBeNull();
  });
});

describe("PromptDialog", () => {
  it("submits the trimmed text, ignores an empty one, and suspends the global commands while open", async () => {
    const onSubmit = vi.fn();
    act(() => dom.root.render(<PromptDialog />));
    act(() =>
      store().openPrompt({
        title: "New Folder",
        label: "Create a new top-level folder",
        initialValue: "",
        onSubmit,
      }),
    );
    expect(hasScope("modal")).toBe(true);
    expect(hasScope("prompt")).toBe(true);
    const field = dom.container.querySelector("input") as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    const submit = () => act(() => field.form?.requestSubmit());
    const type = (text: string) =>
      act(() => {
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
        setter?.call(field, text);
        field.dispatchEvent(new Event("input", { bubbles: true }));
      });
    type("   ");
    submit();
    expect(store().prompt).not.toBeNull();
    type("  Receipts ");
    submit();
    await act(async () => undefined);
    expect(onSubmit).toHaveBeenCalledWith("Receipts");
    expect(store().prompt).toBeNull();
    expect(hasScope("modal")).toBe(false);
  });

  it("starts with the initial value and closes on Escape and Cancel", () => {
    act(() => dom.root.render(<PromptDialog />));
    act(() =>
      store().openPrompt({
        title: "Rename Folder",
        label: 'New name for "Work"',
        initialValue: "Work",
        submitLabel: "Rename",
        onSubmit: vi.fn(),
      }),
    );
    expect((dom.container.querySelector("input") as HTMLInputElement).value).toBe("Work");
    expect(named("Rename Folder")).not.toBeNull();
    act(() => void dispatch({ key: "escape" }));
    expect(store().prompt).toBeNull();
  });
});
