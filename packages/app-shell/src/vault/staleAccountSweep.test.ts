import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { Provider } from "@corvanta/core/models/provider";
import { resetAllBreakers } from "@corvanta/core/platform/backend/breaker";
import { registerDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import { registerSessionControl } from "@corvanta/core/platform/backend/sessionControl";
import type { BackendAccount } from "@corvanta/core/platform/backend/backendAccounts";
import { FakeAuthBackend } from "@corvanta/core/testing/fakeAuthBackend";
import { ManualClock } from "@corvanta/core/testing/manualClock";

import { useAuthStore } from "../stores/authStore";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { partitionStaleAccounts } from "./partitionStaleAccounts";
import { resetStaleSweepForTests, STALE_SWEEP_QUIET_MS, startStaleAccountSweep } from "./staleAccountSweep";

const USER = "ada@corvanta.test";
const DEVICE = "5a0c4d1e-2f3b-4c5d-8e9f-0a1b2c3d4e5f";
const store = () => useInboxStore.getState();

function account(id: string, provider: Provider, email: string, source?: "local" | "backend"): StoredAccount {
  return {
    id,
    provider,
    email,
    displayName: id,
    identities: [],
    tokens: {
      accessToken: "",
      refreshToken: "",
      expiresAt: new Date(0),
      scope: "",
      tokenType: "Bearer",
      ...(source ? { source } : {}),
    },
    session: null,
  };
}

let backend: FakeAuthBackend;
let token: string;
let clock: ManualClock;
let stop: () => void;

/** The backend holds these ids for the user, each with its provider and address. */
function backendHolds(...accounts: StoredAccount[]): void {
  for (const a of accounts)
    backend.accountRoutes.registerByBackend(USER, { id: a.id, provider: a.provider, email: a.email });
}

function onDevice(...accounts: StoredAccount[]): void {
  for (const a of accounts) store().addLockedAccount(a);
}

const listRequests = () => backend.received.filter((r) => r.url === "/api/accounts").length;
const flagged = () =>
  store()
    .accounts.filter((e) => e.needsReconnect === true)
    .map((e) => e.account.id);
const ids = () => store().accounts.map((e) => e.account.id);

async function passQuiet(ms = STALE_SWEEP_QUIET_MS): Promise<void> {
  clock.advance(ms);
  // A sweep that started talks to the backend over loopback: give it the moment.
  await new Promise((resolve) => setTimeout(resolve, 50));
}

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  registerDeviceIdProvider(async () => DEVICE);
  registerSessionControl({
    authStatus: () => "signed-in",
    signOut: () => undefined,
    hydrate: () => undefined,
  });
});
afterAll(async () => {
  await backend.stop();
  vi.unstubAllEnvs();
});
beforeEach(() => {
  resetAllBreakers();
  resetStaleSweepForTests();
  backend.received.length = 0;
  backend.answers.clear();
  backend.vault.registry.clear();
  backend.accountRoutes.failingDevices.clear();
  backend.addAccount(USER, "pw");
  token = backend.openSession(USER);
  useInboxStore.setState(inboxStoreInitialState, true);
  useAuthStore.setState({ status: "signed-in", vaultLockReason: null });
  clock = new ManualClock();
  stop = startStaleAccountSweep({ clock, sessionToken: async () => token });
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});
afterEach(() => {
  stop();
  useAuthStore.setState({ status: "signed-out" });
  vi.restoreAllMocks();
});

describe("partitionStaleAccounts", () => {
  const gmailKnown = account("g-known", "google", "ada@gmail.test");
  it.each<[string, StoredAccount[], BackendAccount[], Record<string, string[]>]>([
    [
      "a second row for a Gmail address the backend holds is an orphaned duplicate",
      [gmailKnown, account("g-dup", "google", " Ada@Gmail.test ")],
      [{ id: "g-known", provider: "gmail", email: "ada@gmail.test" }],
      { orphanedDuplicates: ["g-dup"] },
    ],
    [
      "the same address under another id on the backend is drift, with gmail read as google",
      [account("g-local", "google", "ada@gmail.test")],
      [{ id: "g-other", provider: "gmail", email: "ADA@gmail.test" }],
      { drifted: ["g-local"] },
    ],
    [
      "a backend-token account the backend no longer holds cannot be recovered",
      [account("f-1", "fastmail", "ada@fm.test", "backend")],
      [],
      { unrecoverableOrphans: ["f-1"] },
    ],
    [
      "a device-token account unknown to the backend is stale",
      [account("i-1", "imap", "ada@mail.test"), account("m-1", "microsoft", "ada@ms.test", "local")],
      [],
      { stale: ["i-1", "m-1"] },
    ],
    [
      "Proton, DAV and JMAP accounts are never swept; held ids are left alone",
      [
        account("p-1", "proton", "ada@proton.test"),
        account("d-1", "dav", "ada@dav.test"),
        account("j-1", "jmap", "ada@jmap.test"),
        account("i-held", "imap", "ada@mail.test"),
      ],
      [{ id: "i-held", provider: "imap", email: "ada@mail.test" }],
      {},
    ],
  ])("%s", (_case, local, held, expected) => {
    const entries = local.map((a) => ({ account: a, adapter: null, syncSkipUntil: null }) as never);
    const summary = { ids: new Set(held.map((a) => a.id)), accounts: held };
    expect(partitionStaleAccounts(entries, summary)).toEqual({
      orphanedDuplicates: [],
      drifted: [],
      unrecoverableOrphans: [],
      stale: [],
      ...expected,
    });
  });

  it("skips an account already flagged for reconnection", () => {
    const entry = { account: account("i-1", "imap", "a@x.test"), adapter: null, needsReconnect: true };
    expect(partitionStaleAccounts([entry as never], { ids: new Set(), accounts: [] }).stale).toEqual([]);
  });
});

describe("the stale-account sweep over the store and the backend's list", () => {
  it("removes the device's duplicate of a held Gmail address silently and without the device-only gate, flagging neither", async () => {
    const known = account("g-known", "google", "ada@gmail.test");
    // The store refuses an exact twin; a row restored with other casing slips past it.
    onDevice(known, account("g-dup", "google", "Ada@Gmail.test"));
    expect(ids()).toEqual(["g-known", "g-dup"]);
    backendHolds(known);
    store().setFirstSyncCompleted(true);

    await passQuiet();

    await vi.waitFor(() => expect(ids()).toEqual(["g-known"]));
    expect(flagged()).toEqual([]);
    expect([...store().deviceOnlyDeletedAccountIds]).toEqual([]);
    expect(store().toasts).toEqual([]);
  });

  it("flags an IMAP account unknown to the backend and leaves a Proton one alone; an orphan of backend tokens goes", async () => {
    onDevice(
      account("i-1", "imap", "ada@mail.test"),
      account("p-1", "proton", "ada@proton.test"),
      account("f-1", "fastmail", "ada@fm.test", "backend"),
      account("g-local", "google", "ada@gmail.test"),
    );
    backend.accountRoutes.registerByBackend(USER, {
      id: "g-other",
      provider: "gmail",
      email: "ada@gmail.test",
    });
    store().setFirstSyncCompleted(true);

    await passQuiet();

    await vi.waitFor(() => expect(ids()).toEqual(["i-1", "p-1", "g-local"]));
    expect(flagged()).toEqual(["i-1"]);
  });

  it.each<[string, () => void]>([
    ["before the first sync completed", () => undefined],
    ["while the vault is locked", () => useAuthStore.setState({ vaultLockReason: "kek_version_stale" })],
  ])("does not ask the backend %s", async (_case, arrange) => {
    onDevice(account("i-1", "imap", "ada@mail.test"));
    arrange();
    if (useAuthStore.getState().vaultLockReason) store().setFirstSyncCompleted(true);
    await passQuiet(STALE_SWEEP_QUIET_MS * 3);
    expect(listRequests()).toBe(0);
    expect(flagged()).toEqual([]);
  });

  it("waits for 5 s without account changes, and a change restarts the wait", async () => {
    onDevice(account("i-1", "imap", "ada@mail.test"));
    store().setFirstSyncCompleted(true);
    await passQuiet(STALE_SWEEP_QUIET_MS - 1_000);
    onDevice(account("i-2", "imap", "bob@mail.test"));
    await passQuiet(STALE_SWEEP_QUIET_MS - 1_000);
    expect(listRequests()).toBe(0);

    await passQuiet(1_000);

    await vi.waitFor(() => expect(flagged()).toEqual(["i-1", "i-2"]));
    expect(listRequests()).toBe(1);
  });

  it("runs once a run: a later change, or the shell mounting it again, asks no more", async () => {
    onDevice(account("i-1", "imap", "ada@mail.test"));
    store().setFirstSyncCompleted(true);
    await passQuiet();
    await vi.waitFor(() => expect(listRequests()).toBe(1));

    stop();
    stop = startStaleAccountSweep({ clock, sessionToken: async () => token });
    onDevice(account("i-2", "imap", "bob@mail.test"));
    await passQuiet(STALE_SWEEP_QUIET_MS * 2);

    expect(listRequests()).toBe(1);
    expect(flagged()).toEqual(["i-1"]);
  });

  it("flags nothing while the backend's list fails, and tries again at a later change in the run", async () => {
    onDevice(account("i-1", "imap", "ada@mail.test"));
    backend.accountRoutes.failDevice(DEVICE, { status: 503 });
    store().setFirstSyncCompleted(true);
    await passQuiet();
    await vi.waitFor(() => expect(listRequests()).toBe(1));
    expect(flagged()).toEqual([]);

    backend.accountRoutes.healDevice(DEVICE);
    onDevice(account("i-2", "imap", "bob@mail.test"));
    await passQuiet();

    await vi.waitFor(() => expect(flagged()).toEqual(["i-1", "i-2"]));
    expect(listRequests()).toBe(2);
  });

  it("stops without a session token", async () => {
    stop();
    stop = startStaleAccountSweep({ clock, sessionToken: async () => null });
    onDevice(account("i-1", "imap", "ada@mail.test"));
    store().setFirstSyncCompleted(true);
    await passQuiet();
    expect(listRequests()).toBe(0);
    expect(flagged()).toEqual([]);
  });
});
