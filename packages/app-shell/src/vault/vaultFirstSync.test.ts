import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { VaultInitPayload } from "@corvanta/core/platform/vault/vaultRecords";
import { decryptSecretBlob, lockVault } from "@corvanta/core/platform/vault/vaultCrypto";
import { defined } from "@corvanta/core/testing/defined";
import { SIGNUP_CODE } from "@corvanta/core/testing/fakeAuthBackend";

import { runFirstSyncAfterSignIn } from "../shells/useVaultPullOnSignIn";
import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";
import type { VaultMergeChoice } from "../stores/inbox/accountTypes";
import {
  freshSignedInDevice,
  imapAccount,
  putVaultRecord,
  startVaultApplyDevice,
  stopLogCapture,
  until,
  vaultOf,
  type VaultApplyDevice,
} from "../testing/vaultApplyDevice";
import { pullVault, runFirstSync } from "./vaultFacades";
import {
  forceSnapshotOnNextPull,
  getLastVaultVersion,
  getVaultPullState,
  waitForInFlightPull,
} from "./vaultPull";

let device: VaultApplyDevice;
const store = () => useInboxStore.getState();
const ids = () =>
  store()
    .accounts.map((entry) => entry.account.id)
    .sort();
const inits = () =>
  device.env.backend
    .requestsTo("/api/vault/init")
    .map((request) => JSON.parse(request.text) as VaultInitPayload);
const vaultReads = () =>
  device.env.backend.received.filter(
    (request) => request.url.startsWith("/api/vault?") || request.url === "/api/vault",
  );

async function localAccount(id: string): Promise<void> {
  const account = imapAccount(id);
  await device.tokenStore.save(account, { suppressVaultPush: true });
  useInboxStore.setState({
    accounts: [
      ...store().accounts,
      {
        account,
        adapter: null,
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
      },
    ],
  });
}

/** The merge prompt answered with `choice` as soon as it opens. */
function answerPrompt(choice: VaultMergeChoice): () => void {
  return useInboxStore.subscribe((state) => {
    if (state.vaultMergePrompt) queueMicrotask(() => store().resolveVaultMerge(choice));
  });
}

beforeAll(async () => {
  device = await startVaultApplyDevice();
}, 30_000);
afterAll(() => device.env.close());
beforeEach(async () => {
  await freshSignedInDevice(device);
  return stopLogCapture;
});

describe("pulling the vault", () => {
  it("a snapshot first, then deltas from its version; nothing new is null; concurrent callers share one read", async () => {
    await putVaultRecord(device, imapAccount("p1"));
    const [a, b] = await Promise.all([pullVault(), pullVault()]);
    expect(a).toBe(b);
    expect(vaultReads().map((request) => request.url)).toEqual(["/api/vault"]);
    expect(getLastVaultVersion()).toBe(vaultOf(device).version);
    expect(await pullVault()).toBeNull();
    await putVaultRecord(device, imapAccount("p2"));
    const delta = await pullVault();
    expect(delta && "changedAccounts" in delta ? delta.changedAccounts.map((r) => r.id) : null).toEqual([
      "p2",
    ]);
    forceSnapshotOnNextPull();
    expect(await pullVault()).toHaveProperty("accounts");
    await waitForInFlightPull();
  });

  it("a failed pull keeps its error and throws it", async () => {
    device.env.backend.answers.set("GET /api/vault", { status: 503, body: "busy" });
    await expect(pullVault()).rejects.toThrow("getSnapshot: HTTP 503");
    expect(getVaultPullState().lastError).toContain("HTTP 503");
  });

  it("facades name their registration when nothing registered them", async () => {
    vi.resetModules();
    const fresh = await import("./vaultFacades");
    const calls: [string, string, () => unknown][] = [
      ["pullVault", "registerPullVault", () => fresh.pullVault()],
      [
        "applyVaultPullToStore",
        "registerApplyVaultPullToStore",
        () => fresh.applyVaultPullToStore({} as never),
      ],
      ["runFirstSync", "registerRunFirstSync", () => fresh.runFirstSync()],
    ];
    for (const [name, registrar, call] of calls) {
      expect(call).toThrow(`[app-shell] ${name} not registered — call ${registrar}() in bootstrap`);
    }
  });
});

describe("the first sync after sign-in", () => {
  it("an initialised vault on an empty device is adopted", async () => {
    await putVaultRecord(device, imapAccount("remote"));
    await runFirstSync();
    expect(ids()).toEqual(["remote"]);
    expect(inits()).toEqual([]);
  });

  it("only this device has accounts: they initialise the vault, sealed", async () => {
    await localAccount("mine");
    await runFirstSync();
    const [init] = inits();
    expect(init?.accounts.map((record) => record.id)).toEqual(["mine"]);
    expect(init?.force).toBeUndefined();
    expect(await decryptSecretBlob(defined(init?.accounts[0]).secretCiphertext)).toMatchObject({
      imapPass: "imap-mine",
    });
    expect(vaultOf(device).initializedAt).not.toBeNull();
    expect(device.env.backend.vault.plaintextSeen).toEqual([]);
  });

  it("an empty vault with read errors is never overwritten from the device", async () => {
    await localAccount("mine");
    device.env.backend.answers.set("GET /api/vault", {
      status: 200,
      body: {
        vaultVersion: 3,
        kekVersion: 1,
        vaultWrapCheck: null,
        accounts: [],
        accountErrors: [{ id: "x", code: "secret_read_failed" }],
        tombstones: [],
        settings: null,
        initializedAt: null,
      },
    });
    await runFirstSync();
    expect(inits()).toEqual([]);
    expect(device.lines).toContain(
      "warn [vaultApply] runFirstSync: vault appears empty but 1 account(s) had read errors — REFUSING to init from local state. Will retry on next pull.",
    );
  });

  it("concurrent callers share one run", async () => {
    await putVaultRecord(device, imapAccount("remote"));
    await Promise.all([runFirstSync(), runFirstSync()]);
    expect(vaultReads()).toHaveLength(1);
  });

  it.each<[VaultMergeChoice, string[], boolean]>([
    ["vault", ["remote", "shared"], false],
    ["local", ["mine", "shared"], true],
    ["merge", ["mine", "remote", "shared"], false],
  ])("accounts on both sides ask the user; %s", async (choice, expected, forcedInit) => {
    await putVaultRecord(device, imapAccount("remote"));
    await putVaultRecord(device, imapAccount("shared"));
    await localAccount("mine");
    await localAccount("shared");
    const stop = answerPrompt(choice);
    let asked: unknown = null;
    const watch = useInboxStore.subscribe(
      (state) => void (state.vaultMergePrompt && (asked = state.vaultMergePrompt)),
    );
    try {
      await runFirstSync();
    } finally {
      stop();
      watch();
    }
    expect(asked).toEqual({ localCount: 2, remoteCount: 2 });
    await until(() => ids().join() === expected.join(), `the accounts after "${choice}"`);
    expect(inits().map((init) => init.force === true)).toEqual(forcedInit ? [true] : []);
    if (forcedInit) expect(inits()[0]?.expectedKekVersion).toBe(1);
    if (choice === "merge")
      await until(() => vaultOf(device).accounts.has("mine"), "this device's account in the vault");
    // "Use my vault" removes this device's accounts locally only: the vault keeps its records.
    if (choice === "vault") expect([...vaultOf(device).accounts.keys()].sort()).toEqual(["remote", "shared"]);
  });

  it("merging keeps an account whose claim the backend refuses on this device, and never sends it", async () => {
    await putVaultRecord(device, imapAccount("remote"));
    await localAccount("taken");
    device.env.backend.vault.registry.set("taken", {
      owner: "someone-else@example.org",
      provider: "imap",
      email: "taken@example.org",
    });
    const stop = answerPrompt("merge");
    try {
      await runFirstSync();
    } finally {
      stop();
    }
    await new Promise((done) => setTimeout(done, 600));
    expect(ids()).toEqual(["remote", "taken"]);
    const sent = device.env.backend.requestsTo("/api/vault/batch").map((request) => request.text);
    expect(sent.some((text) => text.includes('"id":"taken"'))).toBe(false);
  });

  it('"Use my vault" with a locked vault removes local accounts and waits for the unlock', async () => {
    await putVaultRecord(device, imapAccount("remote"));
    await localAccount("mine");
    const stop = answerPrompt("vault");
    const locking = useInboxStore.subscribe((state) => void (state.vaultMergePrompt && lockVault()));
    try {
      await runFirstSync();
    } finally {
      stop();
      locking();
    }
    expect(ids()).toEqual([]);
    expect(device.lines).toContain(
      "warn [vaultApply] use-vault: cloud vault is locked — accounts restore after you unlock",
    );
  });
});

describe("after a sign-up", () => {
  it("nothing is pushed before the first sync has read the vault; then the device's account goes", async () => {
    await useAuthStore.getState().signOut();
    await device.tokenStore.clear();
    useInboxStore.setState({ accounts: [] });
    expect(
      await useAuthStore
        .getState()
        .signUp("new@example.org", "a long password", { verificationCode: SIGNUP_CODE }),
    ).toEqual({ ok: true });
    device.env.backend.vault.registry.set("early", {
      owner: "new@example.org",
      provider: "imap",
      email: "early@example.org",
    });
    await device.tokenStore.save(imapAccount("early"));
    await new Promise((done) => setTimeout(done, 600));
    expect(device.env.backend.requestsTo("/api/vault/batch")).toEqual([]);
    await runFirstSyncAfterSignIn();
    expect(store().firstSyncCompleted).toBe(true);
    await until(
      () => device.env.backend.vault.vaultOf("new@example.org").accounts.has("early"),
      "the held push",
    );
  });
});
