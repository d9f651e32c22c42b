// @vitest-environment jsdom
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { dispatch, hasScope, registerShortcut, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { ConfirmDialog } from "./ConfirmDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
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
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  resetShortcutsForTests();
});

describe("ConfirmDialog", () => {
  it("holds the modal scope, closes the topmost on Escape, and moves focus inside", () => {
    registerShortcut("escape", () => log.push("search cleared"));
    act(() =>
      root.render(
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
    act(() => root.render(<Confirm title="Delete folder?" />));
    const dialog = document.querySelector('[role="dialog"][aria-label="Delete folder?"]') as HTMLElement;
    const confirm = [...dialog.querySelectorAll("button")].find((button) => button.textContent === "Delete");
    act(() => confirm?.click());
    act(() => (dialog.previousElementSibling as HTMLElement).click());
    expect(log).toEqual(["Delete folder?: confirmed", "Delete folder?: cancelled"]);
  });
});
