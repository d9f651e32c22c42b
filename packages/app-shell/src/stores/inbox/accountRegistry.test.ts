import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { registerAccountPersister } from "@corvanta/core/platform/tokenStore/accountPersister";
import type { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import { defined } from "@corvanta/core/testing/defined";

import { registerAdapterRegistry } from "../../startup/adapterRegistry";
import { registerSyncEngine } from "../../startup/syncEngineRegistry";
import { inboxStoreInitialState, useInboxStore } from "../inboxStore";
import { canonicalAccountOrder, reorderedAccountIds, sendAsIdentities } from "./accountRegistryModel";
import type { ConnectedAccount } from "./accountTypes";
import { registerInboxNeighbours, resetInboxNeighbours } from "./inboxNeighbours";

const store = () => useInboxStore.getState();

function account(id: string, fields: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id,
    provider: "imap",
    email: `${id}@example.org`,
    displayName: id.toUpperCase(),
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
    ...fields,
  };
}

interface EngineCalls {
  order: string[];
  firstPage: (accountId: string) => Promise<void>;
}

function installEngine(calls: EngineCalls): void {
  registerSyncEngine({
    bootstrapFirstPage: (accountId: string) => {
      calls.order.push(`bootstrap:${accountId}`);
      return calls.firstPage(accountId);
    },
    clearAuthRequired: (accountId: string) => calls.order.push(`clearAuth:${accountId}`),
    resetAuthFailureBreaker: (accountId: string) => calls.order.push(`resetBreaker:${accountId}`),
    prioritizeBody: () => undefined,
  } as unknown as SyncEngine);
}

let calls: EngineCalls;
let registered: string[];

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  calls = { order: [], firstPage: () => Promise.resolve() };
  installEngine(calls);
  registered = [];
  registerAdapterRegistry(
    (id) => registered.push(id),
    () => undefined,
  );
  registerAccountPersister(async (a) => void calls.order.push(`persist:${a.id}`));
});

afterEach(() => {
  resetInboxNeighbours();
  vi.restoreAllMocks();
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("addAccount", () => {
  it("writes the row before the bootstrap and shows bootstrapping at once", async () => {
    let release!: () => void;
    calls.firstPage = () => new Promise<void>((resolve) => (release = resolve));
    store().setShowAddAccount(true);
    await store().addAccount(account("a1"), new FakeEmailAdapter());
    expect(calls.order).toEqual(["persist:a1", "bootstrap:a1"]);
    expect(store().syncStatusByAccount.get("a1")?.state).toBe("bootstrapping");
    expect(store().accountOrder).toEqual(["a1"]);
    expect(store().showAddAccount).toBe(false);
    expect(registered).toEqual(["a1"]);
    release();
  });

  it.each([
    ["the same id", account("a1", { email: "other@example.org" })],
    ["the same address and provider", account("a2", { email: "a1@example.org" })],
  ])("adds nothing for %s and closes the overlay", async (_case, duplicate) => {
    await store().addAccount(account("a1"), new FakeEmailAdapter());
    store().setShowAddAccount(true);
    const before = store().accounts;
    await store().addAccount(duplicate, new FakeEmailAdapter());
    expect(store().accounts).toBe(before);
    expect(store().showAddAccount).toBe(false);
  });

  it("adds the same address under another provider", async () => {
    await store().addAccount(account("a1"), new FakeEmailAdapter());
    await store().addAccount(
      account("a2", { email: "a1@example.org", provider: "jmap" }),
      new FakeEmailAdapter(),
    );
    expect(store().accounts.map((e) => e.account.id)).toEqual(["a1", "a2"]);
  });

  it("keeps the account but starts no bootstrap when its row cannot be written", async () => {
    registerAccountPersister(() => Promise.reject(new Error("disk full")));
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await store().addAccount(account("a1"), new FakeEmailAdapter());
    expect(store().accounts).toHaveLength(1);
    expect(registered).toEqual(["a1"]);
    expect(store().syncStatusByAccount.has("a1")).toBe(false);
    expect(calls.order).toEqual([]);
  });

  it.each([
    [
      "authentication",
      new AdapterError("auth", "AUTHENTICATIONFAILED bad password", { provider: "imap" }),
      "auth",
      false,
    ],
    ["any other", new Error("x".repeat(300)), "unknown", true],
  ])(
    "records a failed first page (%s) on the entry, at most 240 characters",
    async (_c, error, code, retriable) => {
      vi.spyOn(console, "warn").mockImplementation(() => undefined);
      calls.firstPage = () => Promise.reject(error);
      await store().addAccount(account("a1"), new FakeEmailAdapter());
      await flush();
      const recorded = defined(store().accounts[0]).bootstrapError;
      expect(recorded).toEqual({ code, retriable, message: error.message.slice(0, 240) });
    },
  );

  it("lets the vault recover an authentication failure silently", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    calls.firstPage = () =>
      Promise.reject(new AdapterError("auth", "invalid credentials", { provider: "imap" }));
    const recover = vi.fn(() => Promise.resolve("recovered" as const));
    registerInboxNeighbours({ attemptVaultRecovery: recover });
    await store().addAccount(account("a1"), new FakeEmailAdapter());
    await flush();
    expect(recover).toHaveBeenCalledWith("a1");
    expect(defined(store().accounts[0]).bootstrapError).toBeUndefined();
  });

  it("takes an account back out of the device-only sign-out set", async () => {
    useInboxStore.setState({ deviceOnlyDeletedAccountIds: new Set(["a1", "a9"]) });
    await store().addAccount(account("a1"), new FakeEmailAdapter());
    expect([...store().deviceOnlyDeletedAccountIds]).toEqual(["a9"]);
  });
});

describe("setAdapter", () => {
  it("bootstraps an unknown account once; a known one is replaced without a bootstrap or a second order entry", async () => {
    const first = new FakeEmailAdapter();
    store().setAdapter(account("a1"), first);
    store().setAccountNeedsReconnect("a1", true);
    const second = new FakeEmailAdapter();
    store().setAdapter(account("a1"), second);
    await flush();
    expect(calls.order.filter((c) => c.startsWith("bootstrap"))).toEqual(["bootstrap:a1"]);
    expect(store().accountOrder).toEqual(["a1"]);
    expect(store().accounts).toHaveLength(1);
    expect(defined(store().accounts[0]).adapter).toBe(second);
    expect(defined(store().accounts[0]).needsReconnect).toBeUndefined();
    expect(store().adapter).toBe(second);
  });

  it("leaves the active account alone when told not to activate", () => {
    store().setAdapter(account("a1"), new FakeEmailAdapter());
    store().setAdapter(account("a2"), new FakeEmailAdapter(), { activate: false });
    expect(store().account?.id).toBe("a1");
  });
});

describe("derived selectors", () => {
  it("lists google accounts with adapters and keys microsoft ones by lower-cased domain", () => {
    store().setAdapter(account("g", { provider: "google" }), new FakeEmailAdapter());
    store().addLockedAccount(account("g2", { provider: "google", email: "g2@x.org" }));
    store().setAdapter(
      account("m1", { provider: "microsoft", email: "a@Corp.Example" }),
      new FakeEmailAdapter(),
    );
    store().setAdapter(
      account("m2", { provider: "microsoft", email: "b@corp.example" }),
      new FakeEmailAdapter(),
    );
    store().setAdapter(account("m3", { provider: "microsoft", email: "nodomain@" }), new FakeEmailAdapter());
    expect(store().googleAccountsForAvatar).toEqual([{ accountId: "g" }]);
    expect(store().owaAccountsByDomain).toEqual({ "corp.example": "m2" });
  });
});

describe("setAccountNeedsReconnect", () => {
  it("keeps the list reference for an unchanged flag and withdraws the adapter alias, not the account", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    store().setAdapter(account("a1"), new FakeEmailAdapter());
    const untouched = store().accounts;
    store().setAccountNeedsReconnect("a1", false);
    store().setAccountNeedsReconnect("nobody", true);
    expect(store().accounts).toBe(untouched);
    store().setAccountNeedsReconnect("a1", true);
    expect(console.warn).toHaveBeenCalledWith(
      expect.stringMatching(/^\[needsReconnect\] flipping ON for account=a1\n/),
    );
    const flagged = store().accounts;
    store().setAccountNeedsReconnect("a1", true);
    expect(store().accounts).toBe(flagged);
    expect(flagged[0]).toMatchObject({ needsReconnect: true, adapter: null });
    expect(store().adapter).toBeNull();
    expect(store().account?.id).toBe("a1");
    store().setAccountNeedsReconnect("a1", false);
    expect(console.info).toHaveBeenCalledWith("[needsReconnect] clearing for account=a1");
    expect(defined(store().accounts[0]).adapter).toBeNull();
  });
});

describe("replaceAccountCredentials", () => {
  it("swaps in the new adapter, clears the flags and resets the engine's auth state", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    store().setAdapter(account("a1"), new FakeEmailAdapter());
    store().setAccountNeedsReconnect("a1", true);
    store().setPushDisabled("a1", true);
    const drained: string[] = [];
    registerInboxNeighbours({
      drainPendingActions: (id) => drained.push(`actions:${id}`),
      drainOutbox: (id) => drained.push(`outbox:${id}`),
    });
    const next = new FakeEmailAdapter();
    store().replaceAccountCredentials("a1", account("a1", { displayName: "New" }), next);
    const entry = store().accounts[0] as ConnectedAccount;
    expect(entry).toMatchObject({ adapter: next, needsReconnect: false, locked: false, syncSkipUntil: null });
    expect(store().adapter).toBe(next);
    expect(store().account?.displayName).toBe("New");
    expect(store().pushDisabledAccountIds.has("a1")).toBe(false);
    expect(drained).toEqual(["actions:a1", "outbox:a1"]);
    expect(calls.order).toContain("clearAuth:a1");
    expect(calls.order).toContain("resetBreaker:a1");
  });
});

describe("account order", () => {
  it.each([
    // canonical order [a, b, c]
    ["to the index just after itself", "a", 1, null],
    ["to its own index", "b", 1, null],
    ["to the front", "c", 0, ["c", "a", "b"]],
    ["to the end", "a", 3, ["b", "c", "a"]],
    ["past the end (clamped)", "a", 99, ["b", "c", "a"]],
    ["below zero (clamped)", "c", -4, ["c", "a", "b"]],
    ["an unknown id", "z", 0, null],
  ])("reorders %s", (_case, id, to, expected) => {
    expect(reorderedAccountIds(["a", "b", "c"], id, to)).toEqual(expected);
  });

  it("puts ordered accounts first, then the rest in list order, dropping stale ids", () => {
    for (const id of ["a", "b", "c"]) store().setAdapter(account(id), new FakeEmailAdapter());
    store().setAccountOrder(["gone", "c"]);
    expect(canonicalAccountOrder(store().accountOrder, store().accounts)).toEqual(["c", "a", "b"]);
    store().reorderAccount("b", 0);
    expect(store().accountOrder).toEqual(["b", "c", "a"]);
  });

  it("starts a drag at the account's own index and ignores moves without a drag or a change", () => {
    for (const id of ["a", "b"]) store().setAdapter(account(id), new FakeEmailAdapter());
    store().updateAccountDragPos(1, 1, 0);
    expect(store().accountDragPos).toBeNull();
    store().startDraggingAccount("b", 5, 6);
    expect(store()).toMatchObject({
      draggingAccountId: "b",
      accountDragPos: { x: 5, y: 6 },
      accountDropIndex: 1,
    });
    const pos = store().accountDragPos;
    store().updateAccountDragPos(5, 6, 1);
    expect(store().accountDragPos).toBe(pos);
  });
});

describe("send-as aliases", () => {
  it("keeps the primary first and gives each distinct alias a stable lower-cased id", () => {
    const identities = sendAsIdentities(
      account("a1", {
        senderName: "Ann",
        imap: { host: "h", port: 1, secure: true, user: "ann@login.example", pass: "" },
      }),
      [
        { email: " Ann@Login.Example " },
        { email: "Team@Example.org", displayName: "  Team " },
        { email: "team@example.org" },
        { email: "  " },
        { email: "solo@example.org" },
      ],
    );
    expect(identities).toEqual([
      { id: "a1:primary", accountId: "a1", email: "ann@login.example", displayName: "Ann", isPrimary: true },
      {
        id: "a1:alias:team@example.org",
        accountId: "a1",
        email: "Team@Example.org",
        displayName: "Team",
        isPrimary: false,
      },
      {
        id: "a1:alias:solo@example.org",
        accountId: "a1",
        email: "solo@example.org",
        displayName: "solo@example.org",
        isPrimary: false,
      },
    ]);
  });
});

describe("settings edits", () => {
  it("rolls a failed save back and shows its message", async () => {
    const adapter = new FakeEmailAdapter();
    store().setAdapter(account("a1", { senderName: "Old" }), adapter);
    const { registerTokenStore } = await import("@corvanta/core/platform/tokenStore/tokenStoreRegistry");
    registerTokenStore({ save: () => Promise.reject(new Error("vault locked")) } as never);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await store().updateAccountSettings("a1", { senderName: "  New  ", displayName: "   " });
    expect(defined(store().accounts[0]).account.senderName).toBe("Old");
    expect(store().account?.displayName).toBe("A1");
    expect(store().toasts[0]).toMatchObject({ message: "vault locked", kind: "error" });
  });

  it.each<[string, StoredAccount["identities"]]>([
    ["an account without identities", []],
    [
      "an account with a primary and an alias",
      [
        { id: "a1:primary", accountId: "a1", email: "a1@example.org", displayName: "Old", isPrimary: true },
        { id: "a1:alias:t@x.org", accountId: "a1", email: "t@x.org", displayName: "Team", isPrimary: false },
      ],
    ],
  ])(
    "hands a new sender name, Reply-To and signature to the primary identity of %s, live and stored",
    async (_case, identities) => {
      const adapter = new FakeEmailAdapter();
      store().setAdapter(account("a1", { identities }), adapter);
      const saved: StoredAccount[] = [];
      const { registerTokenStore } = await import("@corvanta/core/platform/tokenStore/tokenStoreRegistry");
      registerTokenStore({ save: (record: StoredAccount) => void saved.push(record) } as never);
      await store().updateAccountSettings("a1", {
        senderName: " Ann Smith ",
        replyTo: "desk@example.org",
        signature: "Ann\nExample Ltd",
      });
      const primary = (await adapter.getIdentities()).find((identity) => identity.isPrimary);
      expect(primary).toMatchObject({
        email: "a1@example.org",
        displayName: "Ann Smith",
        replyTo: "desk@example.org",
        signature: "Ann\nExample Ltd",
      });
      expect((await adapter.getIdentities()).length).toBe(Math.max(1, identities.length));
      expect(defined(saved.at(-1)).identities.find((identity) => identity.isPrimary)).toEqual(primary);

      await store().updateAccountSettings("a1", { senderName: "", replyTo: "", signature: "" });
      const cleared = (await adapter.getIdentities()).find((identity) => identity.isPrimary);
      expect(cleared?.displayName).toBe("A1");
      expect(cleared).not.toHaveProperty("replyTo");
      expect(cleared).not.toHaveProperty("signature");
    },
  );

  it.each([
    ["no account", "zz", /^setDavPassword: no account found for id=zz$/],
    ["another provider", "a1", /^setDavPassword: account a1 is provider=imap, not 'dav'$/],
    ["no dav config", "d0", /^setDavPassword: account d0 has no dav config$/],
  ])("setDavPassword refuses %s", async (_case, id, message) => {
    store().setAdapter(account("a1"), new FakeEmailAdapter());
    store().addCalendarOnlyAccount(account("d0", { provider: "dav" }));
    await expect(store().setDavPassword(id, "pw")).rejects.toThrow(message);
  });
});

describe("remote-add queue", () => {
  const entry = (accountId: string) => ({
    accountId,
    accountEmail: `${accountId}@x`,
    accountProvider: "imap",
    originDeviceLabel: "Another device",
    receivedAt: 1,
  });

  it("never queues a declined account again, and approvals are one-shot", () => {
    store().addPendingRemoteAccount(entry("r1"));
    store().addPendingRemoteAccount(entry("r1"));
    expect(store().pendingRemoteAccountAdds).toHaveLength(1);
    store().declinePendingRemoteAccount("r1");
    store().declinePendingRemoteAccount("r1");
    store().addPendingRemoteAccount(entry("r1"));
    expect(store().pendingRemoteAccountAdds).toEqual([]);
    expect(store().declinedRemoteAccountIds).toEqual(["r1"]);
    store().markRemoteAccountApproved("r2");
    expect(store().peekRemoteAccountApproval("r2")).toBe(true);
    expect(store().consumeRemoteAccountApproval("r2")).toBe(true);
    expect(store().consumeRemoteAccountApproval("r2")).toBe(false);
  });

  it("hands a buffered deep link out once", () => {
    const link = { accountId: "a", threadId: "t", emailId: "e" };
    store().setPendingDeepLink(link);
    expect(store().consumePendingDeepLink()).toBe(link);
    expect(store().consumePendingDeepLink()).toBeNull();
  });
});
