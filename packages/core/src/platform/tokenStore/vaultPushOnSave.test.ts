import { afterEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "../../models/storedAccount";
import { registerAccountPersister } from "./accountPersister";
import type { AccountVaultSync } from "./accountVaultSync";
import { createVaultPushOnSave } from "./vaultPushOnSave";

const account = (id: string, displayName = id): StoredAccount => ({
  id,
  provider: "imap",
  email: `${id}@example.org`,
  displayName,
  identities: [],
  tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
  session: null,
});

function signInState() {
  let signedIn = false;
  const listeners: Array<() => void> = [];
  const pushed: string[] = [];
  const sync: AccountVaultSync = {
    isSignedIn: () => signedIn,
    onSignedIn: (listener) => {
      listeners.push(listener);
      return () => undefined;
    },
    pushAccount: (next) => void pushed.push(`${next.id}:${next.displayName}`),
  };
  const signIn = () => {
    signedIn = true;
    listeners.forEach((listener) => listener());
  };
  return { sync, signIn, pushed, listeners };
}

const settle = () => new Promise((done) => setTimeout(done, 0));
const rowWrites: string[] = [];
registerAccountPersister(async (next) => void rowWrites.push(next.id));

afterEach(() => {
  rowWrites.length = 0;
  vi.restoreAllMocks();
});

describe("saves on their way to the vault", () => {
  it("writes the row again and pushes at once when signed in", async () => {
    const state = signInState();
    state.signIn();
    createVaultPushOnSave(() => state.sync)(account("a"));
    await settle();
    expect(rowWrites).toEqual(["a"]);
    expect(state.pushed).toEqual(["a:a"]);
  });

  it("buffers the newest 16 accounts before sign-in and pushes them all at sign-in", async () => {
    const state = signInState();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const onSave = createVaultPushOnSave(() => state.sync);
    onSave(account("a0", "first"));
    onSave(account("a1"));
    onSave(account("a0", "second")); // replaces the first, and is no longer the oldest
    for (let n = 2; n <= 16; n++) onSave(account(`a${n}`));
    expect(state.listeners).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/cap 16.*dropped account a1$/));

    state.signIn();
    await settle();
    expect(state.pushed).toHaveLength(16);
    expect(state.pushed).toContain("a0:second");
    expect(state.pushed).not.toContain("a1:a1");

    state.signIn(); // the buffer was emptied by the first drain
    await settle();
    expect(state.pushed).toHaveLength(16);
  });

  it("pushes nothing at sign-in for an account removed while it waited in the buffer", async () => {
    const state = signInState();
    const onSave = createVaultPushOnSave(() => state.sync);
    onSave(account("kept"));
    onSave(account("removed"));
    onSave.forget("removed");
    state.signIn();
    await settle();
    expect(state.pushed).toEqual(["kept:kept"]);
  });

  it("logs a failed row write or push and never throws at the saver", async () => {
    const state = signInState();
    state.signIn();
    state.sync.pushAccount = () => Promise.reject(new Error("offline"));
    registerAccountPersister(() => Promise.reject(new Error("store closed")));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(() => createVaultPushOnSave(() => state.sync)(account("a"))).not.toThrow();
    await settle();
    expect(warn.mock.calls.map(([prefix]) => prefix)).toEqual([
      "[tokenStore.onSave] persistAccount failed:",
      "[tokenStore.onSave] pushAccount failed:",
    ]);
    registerAccountPersister(async (next) => void rowWrites.push(next.id));
  });
});
