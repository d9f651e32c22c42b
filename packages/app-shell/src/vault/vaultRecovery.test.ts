import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { VaultSnapshot } from "@corvanta/core/platform/vault/vaultRecords";
import { defined } from "@corvanta/core/testing/defined";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { OAuthInvalidGrantError } from "@corvanta/core/utils/authErrors";

import { makeOnAdapterAuthEvent } from "../lib/adapterAuthEvents";
import { findEntry } from "../stores/inbox/accountRegistryModel";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { onProactiveRefreshInvalidGrant } from "./proactiveRefreshInvalidGrant";
import {
  isInReconnectCooldown,
  RECONNECT_COOLDOWN_MS,
  reconnectCooldownAgeMs,
  resetReconnectCooldowns,
} from "./reconnectCooldown";
import { registerVaultAccountHealth } from "./registerVaultAccountHealth";
import { registerVaultPullAndApply, type VaultPullAndApply } from "./vaultPullSeam";
import { createVaultRecovery, credentialFingerprint, VAULT_RECOVERY_COOLDOWN_MS } from "./vaultRecovery";

const IMAP_PASS = "imap-old-5c1e";
const store = () => useInboxStore.getState();
const snapshot = { vaultVersion: 7, accounts: [], tombstones: [] } as unknown as VaultSnapshot;

function account(id: string, fields: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id,
    provider: "imap",
    email: `${id}@mail.test`,
    displayName: id,
    identities: [],
    tokens: {
      accessToken: "at-1",
      refreshToken: "rt-1",
      expiresAt: new Date(0),
      scope: "",
      tokenType: "Bearer",
    },
    session: null,
    imap: { host: "127.0.0.1", port: 1143, secure: false, user: id, pass: IMAP_PASS },
    smtp: { host: "127.0.0.1", port: 1587, secure: false, user: id, pass: IMAP_PASS },
    ...fields,
  };
}

const withImapPassword = (a: StoredAccount, pass: string): StoredAccount => ({
  ...a,
  imap: { ...defined(a.imap), pass },
});

/** What an apply that takes another device's record does to the store's account. */
function takeFromVault(accountId: string, change: (account: StoredAccount) => StoredAccount): void {
  useInboxStore.setState({
    accounts: store().accounts.map((entry) =>
      entry.account.id === accountId ? { ...entry, account: change(entry.account) } : entry,
    ),
  });
}

interface ScriptedVault extends VaultPullAndApply {
  calls: string[];
}

function scriptedVault(
  answer: VaultSnapshot | null | Error,
  onApply: (accountId: string) => void = () => undefined,
): ScriptedVault {
  const calls: string[] = [];
  return {
    calls,
    forceSnapshotOnNextPull: () => void calls.push("snapshot"),
    pull: () => {
      calls.push("pull");
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },
    apply: async (_payload, options) => {
      calls.push(`apply ${options?.targetAccountId ?? "all"}`);
      onApply(options?.targetAccountId ?? "");
    },
  };
}

const accountOf = (id: string) => findEntry(store().accounts, id)?.account;
let lines: string[];
// Each test runs later in the same run, past the registered recovery's minute.
let now = Date.UTC(2026, 0, 5, 9);

beforeAll(() => registerVaultAccountHealth());
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  now += 10 * VAULT_RECOVERY_COOLDOWN_MS;
  vi.setSystemTime(now);
  useInboxStore.setState(inboxStoreInitialState, true);
  resetReconnectCooldowns();
  lines = [];
  setLogSink((level, _ns, message) => void lines.push(`${level} ${message}`));
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});
afterEach(() => {
  resetLogSink();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("attemptVaultRecovery", () => {
  it.each<[string, VaultSnapshot | null | Error, (a: StoredAccount) => StoredAccount, string]>([
    [
      "another device's fresher tokens",
      snapshot,
      (a) => ({ ...a, tokens: { ...a.tokens, refreshToken: "rt-2" } }),
      "recovered",
    ],
    [
      "a password re-entered on another device (tokens unchanged)",
      snapshot,
      (a) => withImapPassword(a, "imap-new-77d0"),
      "recovered",
    ],
    ["a DAV password re-entered elsewhere", snapshot, (a) => ({ ...a, davPass: "dav-new" }), "recovered"],
    ["a record holding the same credentials", snapshot, (a) => ({ ...a, displayName: "renamed" }), "failed"],
    ["nothing new in the vault", null, (a) => a, "failed"],
    ["a failing pull", new Error("503 from the vault"), (a) => a, "failed"],
  ])("answers for %s", async (_case, answer, change, outcome) => {
    store().addLockedAccount(account("a"));
    const vault = scriptedVault(answer, (id) => takeFromVault(id, change));
    const recover = createVaultRecovery({ ...vault, accountOf });

    await expect(recover("a")).resolves.toBe(outcome);
  });

  it("reads a full snapshot and applies it to the one account", async () => {
    store().addLockedAccount(account("a"));
    const vault = scriptedVault(snapshot);
    await createVaultRecovery({ ...vault, accountOf })("a");
    expect(vault.calls).toEqual(["snapshot", "pull", "apply a"]);
  });

  it("logs a failed pull or apply with the account and the reason", async () => {
    store().addLockedAccount(account("a"));
    const vault = scriptedVault(snapshot);
    vault.apply = () => Promise.reject(new Error("decrypt timeout"));
    await expect(createVaultRecovery({ ...vault, accountOf })("a")).resolves.toBe("failed");
    expect(lines).toContain("warn [crossDeviceRecovery] vault pull/apply failed for a: decrypt timeout");
  });

  it.each<[string, boolean, boolean]>([
    ["missing before the pull", false, true],
    ["removed by the apply", true, false],
  ])("fails for an account %s", async (_case, before, after) => {
    if (before) store().addLockedAccount(account("a"));
    const vault = scriptedVault(snapshot, () => {
      if (after)
        store().addLockedAccount(account("a", { tokens: { ...account("a").tokens, accessToken: "x" } }));
      else useInboxStore.setState({ accounts: [] });
    });
    await expect(createVaultRecovery({ ...vault, accountOf })("a")).resolves.toBe("failed");
  });

  it("pulls once for two invalid_grant reports within a minute, the second answering in_cooldown", async () => {
    store().addLockedAccount(account("a"));
    store().addLockedAccount(account("b"));
    const vault = scriptedVault(snapshot);
    const recover = createVaultRecovery({ ...vault, accountOf });

    const first = recover("a");
    // Stamped before the first one's pull settles.
    await expect(recover("a")).resolves.toBe("in_cooldown");
    await first;
    vi.advanceTimersByTime(VAULT_RECOVERY_COOLDOWN_MS);
    await expect(recover("a")).resolves.toBe("in_cooldown");
    await expect(recover("b")).resolves.toBe("failed");
    vi.advanceTimersByTime(1);
    await expect(recover("a")).resolves.toBe("failed");

    expect(vault.calls.filter((call) => call === "pull")).toHaveLength(3);
  });

  it("never puts a password into the fingerprint", () => {
    const print = credentialFingerprint(account("a", { davPass: "dav-secret" }));
    expect(print).not.toContain(IMAP_PASS);
    expect(print).not.toContain("dav-secret");
    expect(print.startsWith("oauth2:rt-1:at-1")).toBe(true);
  });
});

describe("the reconnect cooldown", () => {
  it("starts when the user's sign-in replaces the credentials and lasts 30 s", () => {
    store().addLockedAccount(account("a"));
    store().replaceAccountCredentials("a", account("a"), new FakeEmailAdapter());
    vi.advanceTimersByTime(RECONNECT_COOLDOWN_MS - 1);
    expect(isInReconnectCooldown("a")).toBe(true);
    expect(reconnectCooldownAgeMs("a")).toBe(RECONNECT_COOLDOWN_MS - 1);
    vi.advanceTimersByTime(1);
    expect(isInReconnectCooldown("a")).toBe(false);
    // An expired entry is forgotten when asked.
    expect(reconnectCooldownAgeMs("a")).toBeNull();
  });

  it("ends with the account's next successful token refresh", () => {
    store().addLockedAccount(account("a"));
    store().replaceAccountCredentials("a", account("a"), new FakeEmailAdapter());
    makeOnAdapterAuthEvent(() => ({ loadAll: async () => [] }) as never)("a", "refreshed");
    expect(isInReconnectCooldown("a")).toBe(false);
  });
});

describe("background invalid_grant handlers with the vault recovery and the cooldown", () => {
  /** The identity refresh of an account whose provider refuses its refresh token. */
  async function identityRefreshFails(): Promise<void> {
    const entry = findEntry(store().accounts, "a");
    (entry?.adapter as FakeEmailAdapter).script("getIdentities", {
      error: new OAuthInvalidGrantError("invalid_grant"),
    });
    await store().refreshAccountIdentities("a");
  }

  let vault: ScriptedVault;
  const needsReconnect = () => findEntry(store().accounts, "a")?.needsReconnect === true;

  beforeEach(() => {
    store().addLockedAccount(account("a"));
    store().replaceAccountCredentials("a", account("a"), new FakeEmailAdapter());
  });

  it.each<[string, number, (id: string) => void, boolean]>([
    ["inside the cooldown a failed recovery does not flag", 10_000, () => undefined, false],
    ["after it a failed recovery flags", RECONNECT_COOLDOWN_MS + 1, () => undefined, true],
    [
      "a recovered account is never flagged",
      RECONNECT_COOLDOWN_MS + 1,
      (id) => takeFromVault(id, (a) => withImapPassword(a, "imap-new")),
      false,
    ],
  ])("identity refresh: %s", async (_case, after, onApply, flagged) => {
    vault = scriptedVault(snapshot, onApply);
    registerVaultPullAndApply(vault);
    vi.advanceTimersByTime(after);
    await identityRefreshFails();
    await vi.waitFor(() => expect(vault.calls).toContain("apply a"));
    // The handler decides after the recovery's answer.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(needsReconnect()).toBe(flagged);
  });

  it.each<[string, number, boolean]>([
    ["inside the cooldown is only a breadcrumb", 10_000, false],
    ["after it flags the account", RECONNECT_COOLDOWN_MS + 1, true],
  ])("the start-up refresh's invalid_grant %s", async (_case, after, flagged) => {
    vault = scriptedVault(null);
    registerVaultPullAndApply(vault);
    vi.advanceTimersByTime(after);
    await onProactiveRefreshInvalidGrant("a");
    expect(needsReconnect()).toBe(flagged);
  });
});
