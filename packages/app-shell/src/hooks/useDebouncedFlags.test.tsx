// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  useDebouncedFlaggedIdSet,
  useDebouncedLocked,
  useDebouncedNeedsReconnect,
  useDebouncedNeedsReconnectList,
} from "./useDebouncedFlags";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
beforeEach(() => {
  vi.useFakeTimers();
  root = createRoot(document.createElement("div"));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

/** Renders `useHook(input)` and answers the latest value; `set` renders again with a new input. */
function mount<I, T>(useHook: (input: I) => T, input: NoInfer<I>) {
  let value: T | undefined;
  function Probe({ input: current }: { input: I }) {
    value = useHook(current);
    return null;
  }
  act(() => root.render(<Probe input={input} />));
  return {
    value: () => value as T,
    set: (next: I) => act(() => root.render(<Probe input={next} />)),
  };
}
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("debounced flags", () => {
  it.each([
    ["needs-reconnect", (flag: boolean) => useDebouncedNeedsReconnect(flag)],
    ["locked", (flag: boolean) => useDebouncedLocked(flag)],
  ])(
    "a %s flag that flips on and off within 2 s never shows; one that stays shows after 5 s",
    (_name, useHook) => {
      const hook = mount(useHook, false);
      hook.set(true);
      wait(2_000);
      hook.set(false);
      wait(10_000);
      expect(hook.value()).toBe(false);
      hook.set(true);
      wait(4_999);
      expect(hook.value()).toBe(false);
      wait(1);
      expect(hook.value()).toBe(true);
      hook.set(false);
      expect(hook.value()).toBe(false);
    },
  );

  it.each([
    ["a reconnect flag", (flag: boolean) => useDebouncedNeedsReconnect(flag), true],
    ["a lock", (flag: boolean) => useDebouncedLocked(flag), false],
  ])("%s already set at mount shows at once: %s", (_name, useHook, atOnce) => {
    expect(mount(useHook, true).value()).toBe(atOnce);
  });

  it("keeps one timer per flagged account: each shows after its own delay and leaves at once", () => {
    const entry = (id: string, needsReconnect: boolean) => ({ account: { id }, needsReconnect });
    const hook = mount(
      (accounts: ReturnType<typeof entry>[]) =>
        useDebouncedNeedsReconnectList(accounts).map((a) => a.account.id),
      [entry("a", true), entry("b", false)],
    );
    expect(hook.value()).toEqual(["a"]);
    hook.set([entry("a", true), entry("b", true)]);
    wait(3_000);
    hook.set([entry("a", false), entry("b", true), entry("c", true)]);
    expect(hook.value()).toEqual([]);
    wait(2_000);
    expect(hook.value()).toEqual(["b"]);
    wait(3_000);
    expect(hook.value()).toEqual(["b", "c"]);
    hook.set([entry("c", true)]);
    expect(hook.value()).toEqual(["c"]);
  });

  it("shows a sync-error badge only after 90 s of continuous error", () => {
    const hook = mount((ids: string[]) => [...useDebouncedFlaggedIdSet(ids)], []);
    hook.set(["a1"]);
    wait(60_000);
    hook.set([]);
    hook.set(["a1"]);
    wait(89_999);
    expect(hook.value()).toEqual([]);
    wait(1);
    expect(hook.value()).toEqual(["a1"]);
  });
});
