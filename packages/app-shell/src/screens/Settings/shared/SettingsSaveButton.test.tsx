// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { SettingsSaveButton } from "./SettingsSaveButton";
import { useSaveStatus } from "./useSaveStatus";

const dom = reactRootPerTest();
beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

let finish: (error?: Error) => void = () => undefined;
const slowWrite = () =>
  new Promise<void>((done, fail) => {
    finish = (error) => (error ? fail(error) : done());
  });

function Form({ dirty = true }: { dirty?: boolean }) {
  const status = useSaveStatus();
  return (
    <>
      <SettingsSaveButton
        status={status.status}
        disabled={!dirty}
        onPress={() => void status.save(slowWrite)}
      />
      {status.error ? <p role="alert">{status.error}</p> : null}
    </>
  );
}

const button = () => dom.container.querySelector("button") as HTMLButtonElement;
const shown = () => [
  button().getAttribute("aria-label"),
  button().textContent,
  button().getAttribute("aria-busy"),
];

describe("the save button", () => {
  it("reads Save, Saving…, ✓ Saved for two seconds, then Save again, at a fixed minimum width", async () => {
    act(() => dom.root.render(<Form />));
    expect(shown()).toEqual(["Save", "Save", null]);
    expect(button().style.minWidth).toBe("96px");
    act(() => button().click());
    expect(shown()).toEqual(["Saving", "Saving…", "true"]);
    act(() => button().click());
    await act(async () => finish());
    expect(shown()).toEqual(["Saved", "✓ Saved", "true"]);
    await act(async () => vi.advanceTimersByTime(2_000));
    expect(shown()).toEqual(["Save", "Save", null]);
  });

  it("shows a failure's message and never Saved", async () => {
    act(() => dom.root.render(<Form />));
    act(() => button().click());
    await act(async () => finish(new Error("Could not reach the server.")));
    expect(shown()[0]).toBe("Save");
    expect(dom.container.querySelector('[role="alert"]')?.textContent).toBe("Could not reach the server.");
  });

  it("is dimmed only when idle with nothing to save, and a late save after unmount changes nothing", async () => {
    act(() => dom.root.render(<Form dirty={false} />));
    expect(button().disabled).toBe(true);
    act(() => dom.root.render(<Form />));
    act(() => button().click());
    act(() => dom.root.render(<></>));
    await act(async () => finish());
    await act(async () => vi.runAllTimers());
    expect(dom.container.textContent).toBe("");
  });
});
