import type { BootstrapResult } from "@corvanta/app-shell/startup/bootstrapTypes";
import { AccountLockedError, isAccountLockedError } from "@corvanta/app-shell/lib/accountLockedError";
import { storedAccount } from "@corvanta/app-shell/testing/bootstrapFixtures";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { describe, expect, it, vi } from "vitest";

import { bootstrapDesktopShell, type DesktopShellBootstrapOptions } from "./bootstrapDesktopShell";

function shell(accounts: StoredAccount[], overrides: Partial<DesktopShellBootstrapOptions> = {}) {
  const warnings: string[] = [];
  const steps: string[] = [];
  const options: DesktopShellBootstrapOptions = {
    logPrefix: "[test]",
    bootstrapWeb: async () => ({ kind: "no-accounts" }),
    openDatabase: () => Promise.reject(new Error("not opened here")),
    openSearchDatabase: () => Promise.reject(new Error("not opened here")),
    hydrateReconciler: async () => void steps.push("hydrateReconciler"),
    scheduleForcedVaultSync: (prefix) => void steps.push(`scheduleForcedVaultSync ${prefix}`),
    initEventReminders: () => void steps.push("initEventReminders"),
    initSenderAvatars: () => {
      steps.push("initSenderAvatars");
      throw new Error("no avatars");
    },
    loadStoredAccounts: async () => accounts,
    createAdapterFor: async (account) => {
      if (account.id === "broken") throw new Error("bad settings");
      if (account.id === "locked") throw new AccountLockedError("not on this device");
      return new FakeEmailAdapter({ accountId: account.id });
    },
    isAccountLockedError,
    warn: (message) => void warnings.push(message),
    ...overrides,
  };
  return { run: () => bootstrapDesktopShell(options), warnings, steps };
}

const summary = (result: BootstrapResult) =>
  result.kind === "ready"
    ? result.entries.map((entry) =>
        entry.kind === "ready"
          ? `${entry.account.id} ${entry.adapter ? "adapter" : "no adapter"}`
          : `${entry.account.id} locked${entry.protonUnlocking ? " unlocking" : ""}`,
      )
    : result.kind;

describe("bootstrapDesktopShell", () => {
  it("leaves out an account whose adapter cannot be built and keeps the stored order", async () => {
    const { run, warnings, steps } = shell([storedAccount("a"), storedAccount("broken"), storedAccount("c")]);
    expect(summary(await run())).toEqual(["a adapter", "c adapter"]);
    expect(warnings).toEqual([
      "[test] initSenderAvatars failed (non-fatal):",
      "[test] failed to construct adapter for imap account broken (broken@example.org):",
    ]);
    expect(steps).toEqual([
      "scheduleForcedVaultSync [test]",
      "initEventReminders",
      "initSenderAvatars",
      "hydrateReconciler",
    ]);
  });

  it("loads the accounts while the avatars' caches load, and answers once both are done", async () => {
    let avatarsDone!: () => void;
    let loaded = false;
    let answered = false;
    const { run } = shell([storedAccount("a")], {
      initSenderAvatars: () => new Promise<void>((resolve) => (avatarsDone = resolve)),
      loadStoredAccounts: async () => {
        loaded = true;
        return [storedAccount("a")];
      },
    });
    const result = run().then((value) => {
      answered = true;
      return value;
    });
    await vi.waitFor(() => expect(loaded).toBe(true));
    await new Promise((tick) => setTimeout(tick, 0));
    expect(answered).toBe(false);
    avatarsDone();
    expect(summary(await result)).toEqual(["a adapter"]);
  });

  it("shows calendar-only and locked accounts, and Proton always locked while it unlocks", async () => {
    const { run } = shell([
      storedAccount("cal", "dav"),
      storedAccount("locked"),
      storedAccount("p", "proton"),
      storedAccount("g", "google"),
    ]);
    expect(summary(await run())).toEqual([
      "cal no adapter",
      "locked locked",
      "p locked unlocking",
      "g no adapter",
    ]);
  });

  it.each<[string, Partial<DesktopShellBootstrapOptions>, StoredAccount[], string]>([
    [
      "a failed shared bootstrap is handed on, even when the reconciler's hydration throws at once",
      {
        bootstrapWeb: async () => ({ kind: "error", message: "x" }),
        hydrateReconciler: () => {
          throw new Error("[app-shell] Reconciler not registered — call startReconciler() in bootstrap");
        },
      },
      [storedAccount("a")],
      "error",
    ],
    ["no stored accounts", {}, [], "no-accounts"],
    ["every adapter failing", {}, [storedAccount("broken")], "no-accounts"],
    [
      "a failing account load falls back to the vault",
      { loadStoredAccounts: () => Promise.reject(new Error("keyring")) },
      [],
      "no-accounts",
    ],
  ])("%s", async (_name, overrides, accounts, kind) => {
    const { run, warnings } = shell(accounts, overrides);
    expect((await run()).kind).toBe(kind);
    if (overrides.loadStoredAccounts)
      expect(warnings).toContain("[test] local account load failed; falling back to vault-pull-only path:");
  });
});
