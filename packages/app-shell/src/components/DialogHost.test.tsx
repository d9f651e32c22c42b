// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { dispatch, hasScope, registerShortcut, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { ConfirmDialog } from "./ConfirmDialog";

let log: string[];

function Confirm({ title }: { title: string }) {
  const [open, setOpen] = useState(true);
  return (
    <ConfirmDialog
      visible={open}
      title={title}
      confirmLabel="Delete"
      confirmVariant="destructive"
      onConfirm={() => log.push(`${title}: confirmed`)}
      onCancel={() => {
        log.push(`${title}: cancelled`);
        setOpen(false);
      }}
    />
  );
}

beforeEach(() => {
  log = [];
});

afterEach(() => {
  resetShortcutsForTests();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

describe("ConfirmDialog", () => {
  it("holds the modal scope, closes the topmost on Escape, and moves focus inside", () => {
    registerShortcut("escape", () => log.push("search cleared"));
    act(() =>
      dom.root.render(
        <>
          <Confirm title="Delete folder?" />
          <Confirm title="Really?" />
        </>,
      ),
    );
    expect(hasScope("modal")).toBe(true);
    expect(document.querySelectorAll('[role="dialog"]')).toHaveLength(2);
    expect(document.activeElement?.textContent).toBe("Cancel");
    act(() => void dispatch({ key: "escape" }));
    act(() => void dispatch({ key: "escape" }));
    expect(log).toEqual(["Really?: cancelled", "Delete folder?: cancelled"]);
    expect(hasScope("modal")).toBe(false);
    act(() => void dispatch({ key: "escape" }));
    expect(log).toContain("search cleared");
  });

  it("dismisses on the scrim and confirms with its button", () => {
    act(() => dom.root.render(<Confirm title="Delete folder?" />));
    const dialog = document.querySelector('[role="dialog"][aria-label="Delete folder?"]') as HTMLElement;
    const confirm = [...dialog.querySelectorAll("button")].find((button) => button.textContent === "Delete");
    act(() => confirm?.click());
    act(() => (dialog.previousElementSibling as HTMLElement).click());
    expect(log).toEqual(["Delete folder?: confirmed", "Delete folder?: cancelled"]);
  });
});
