// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { registerAppStateSource, type AppState } from "../startup/appState";
import { useAuthStore } from "../stores/authStore";
import { registerDesktopVault } from "./desktopVault";
import { useForegroundVaultPull } from "./useForegroundVaultPull";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const initialAuth = useAuthStore.getState();
let root: Root;
let now = 0;
let pulls = 0;
let failNext = false;
const listeners = new Set<(state: AppState) => void>();

function Probe() {
  useForegroundVaultPull(() => now);
  return null;
}

beforeEach(() => {
  now = 1_000_000;
  pulls = 0;
  failNext = false;
  registerAppStateSource({
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  });
  registerDesktopVault({
    isUnlocked: () => true,
    hasLockedDeferred: () => false,
    pullDelta: async () => {
      pulls += 1;
      if (failNext) throw new Error("backend away");
    },
    subscribe: () => () => undefined,
  });
  root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe />));
});
afterEach(() => {
  act(() => root.unmount());
  useAuthStore.setState(initialAuth, true);
  vi.restoreAllMocks();
});

const become = (state: AppState, atMs: number) => {
  now = 1_000_000 + atMs;
  for (const listener of [...listeners]) listener(state);
};

describe("the vault pull on return to the foreground", () => {
  it("pulls at most once per 30 s of activations while signed in, and logs a failed pull", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    become("active", 0);
    expect(pulls).toBe(0);

    useAuthStore.setState({ status: "signed-in" });
    become("background", 0);
    become("active", 0);
    become("active", 10_000);
    expect(pulls).toBe(1);
    failNext = true;
    become("active", 30_000);
    expect(pulls).toBe(2);
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith("[focus-pull] vault pull failed:", expect.any(Error)),
    );
    // A failed pull is tried again at the next activation after 30 s.
    become("active", 45_000);
    become("active", 60_000);
    expect(pulls).toBe(3);
  });

  it("stops listening when the shell unmounts", () => {
    act(() => root.unmount());
    expect(listeners.size).toBe(0);
    root = createRoot(document.createElement("div"));
  });
});
