import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { FakeAuthBackend } from "../../testing/fakeAuthBackend";
import { ManualClock } from "../../testing/manualClock";
import { decryptSecretBlob, initVaultCrypto, lockVault, setUnlockedVek } from "./vaultCrypto";
import { batchIdempotencyKey, retryDelayMs, VaultOutbox } from "./vaultOutbox";
import type { PersistedVaultMutation, VaultFlushResult } from "./vaultOutboxTypes";
import type { VaultAccount, VaultBatchRequest, VaultMutation } from "./vaultRecords";
import { VaultSyncClient } from "./vaultSyncClient";
import { encryptForInit } from "./vaultUpsertEncryption";
import { createWebCryptoPlatform } from "./webCryptoPlatform";

initVaultCrypto(createWebCryptoPlatform());
const VEK = new Uint8Array(32).fill(9);
const EMAIL = "owner@example.com";

let backend: FakeAuthBackend;
let clock: ManualClock;
let rows: Map<string, PersistedVaultMutation>;
let results: VaultFlushResult[];
let stale: number;
let unregistered: string[];
let lines: string[];
let gate: Promise<void> | null;
let outbox: VaultOutbox;

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
});
afterAll(() => backend.stop());

beforeEach(() => {
  backend.received.length = 0;
  backend.answers.clear();
  backend.vault.vaults.clear();
  backend.vault.forced.clear();
  backend.addAccount(EMAIL, "pw", { kekSalt: "s", wrappedVek: "w", kekVersion: 2, vaultWrapCheck: null });
  const token = backend.openSession(EMAIL);
  setUnlockedVek(VEK);
  clock = new ManualClock();
  rows = new Map();
  results = [];
  stale = 0;
  unregistered = [];
  lines = [];
  gate = null;
  setLogSink((level, _ns, message) => void lines.push(`${level} ${message}`));
  const client = new VaultSyncClient({ baseUrl: backend.base, getSessionToken: () => token });
  outbox = new VaultOutbox(
    {
      client: {
        batch: async (request: VaultBatchRequest) => {
          if (gate) await gate;
          return client.batch(request);
        },
      },
      onResult: (result) => void results.push(result),
      transform: encryptForInit,
      kek: { getKekVersion: () => 2, onKekStale: () => void (stale += 1) },
      persistence: {
        load: async () => [...rows.values()],
        save: async (row) => void rows.set(row.key, row),
        delete: async (key) => void rows.delete(key),
        hydrateUpsertSecret: async () => null,
      },
      onUnregisteredAccount: (account) => void unregistered.push(account.id),
    },
    clock,
  );
});
afterEach(() => {
  outbox.dispose();
  resetLogSink();
  lockVault();
});

const account = (id: string, secret = { accessToken: `token-of-${id}` }): VaultAccount => ({
  id,
  provider: "google",
  email: `${id}@example.com`,
  displayName: id,
  secretCiphertext: "",
  secret,
  status: "active",
  version: 0,
  updatedAt: "2026-01-01T00:00:00.000Z",
});
const upsert = (id: string): VaultMutation => ({ op: "upsertAccount", account: account(id) });
const settings = (patch: Record<string, unknown>): VaultMutation => ({ op: "patchSettings", patch });

function setServerKekVersion(version: number): void {
  const material = backend.accounts.get(EMAIL)?.vaultMaterial;
  if (material) material.kekVersion = version;
}

const batches = () =>
  backend.requestsTo("/api/vault/batch").map((request) => JSON.parse(request.text) as VaultBatchRequest);

async function settle(): Promise<void> {
  // Lets the loopback round trips finish: the clock only moves the outbox's own timers.
  for (let i = 0; i < 40; i += 1) await new Promise((done) => setTimeout(done, 5));
}

async function advance(ms: number): Promise<void> {
  clock.advance(ms);
  await settle();
}

describe("the vault outbox", () => {
  it("collapses a burst into one batch holding the last settings patch", async () => {
    outbox.enqueue(settings({ themeMode: "dark" }));
    await advance(100);
    outbox.enqueue(settings({ themeMode: "light" }));
    await advance(200);
    outbox.enqueue(settings({ themeMode: "system", messageFont: "mono" }));
    await advance(99);
    expect(batches()).toHaveLength(0);
    await advance(1);
    expect(batches().map((batch) => batch.mutations)).toEqual([
      [{ op: "patchSettings", patch: { themeMode: "system", messageFont: "mono" } }],
    ]);
    expect(outbox.hasPending()).toBe(false);
    expect(rows.size).toBe(0);
    expect(results).toMatchObject([{ ok: true }]);
  });

  it("sends a change made during a send in a second batch, the first batch's clean-up leaving it", async () => {
    let release: () => void = () => undefined;
    gate = new Promise<void>((done) => (release = done));
    outbox.enqueue(settings({ themeMode: "dark" }));
    await advance(400);
    outbox.enqueue(settings({ themeMode: "light" }));
    gate = null;
    release();
    await settle();
    expect(outbox.hasPendingSettingsPush()).toBe(true);
    await advance(400);
    expect(batches().map((batch) => batch.mutations[0])).toEqual([
      { op: "patchSettings", patch: { themeMode: "dark" } },
      { op: "patchSettings", patch: { themeMode: "light" } },
    ]);
    expect(outbox.hasPending()).toBe(false);
  });

  it("encrypts credentials just before sending; no request body or row holds a secret", async () => {
    outbox.enqueue(upsert("a1"));
    await advance(400);
    const [sent] = batches();
    const record = sent?.mutations[0] as Extract<VaultMutation, { op: "upsertAccount" }>;
    expect(record.account.secret).toBeUndefined();
    expect(await decryptSecretBlob(record.account.secretCiphertext)).toEqual({ accessToken: "token-of-a1" });
    expect(backend.received.some((request) => request.text.includes("token-of-a1"))).toBe(false);
    expect(backend.vault.plaintextSeen).toEqual([]);
    expect(sent?.expectedKekVersion).toBe(2);
  });

  it("keeps the idempotency key across an identical retry and changes it when the queue grows", async () => {
    backend.answers.set("POST /api/vault/batch", { status: 503, body: "busy" });
    outbox.enqueue(upsert("a1"));
    await advance(400);
    await advance(1_000);
    const [first, retried] = batches();
    expect(retried?.idempotencyKey).toBe(first?.idempotencyKey);
    expect(retried?.mutations[0]).not.toEqual(first?.mutations[0]);
    expect(results.at(-1)).toMatchObject({ ok: false });
    outbox.enqueue(settings({ themeMode: "dark" }));
    backend.answers.clear();
    await advance(400);
    const grown = batches()[2];
    expect(grown?.mutations).toHaveLength(2);
    expect(grown?.idempotencyKey).not.toBe(first?.idempotencyKey);
    expect(outbox.hasPending()).toBe(false);
  });

  it("with the vault locked holds back the upserts only, and sends them once unlocked", async () => {
    lockVault();
    outbox.enqueue(upsert("a1"));
    outbox.enqueue({ op: "deleteAccount", id: "gone", provider: "imap", email: "gone@example.com" });
    outbox.enqueue(settings({ themeMode: "dark" }));
    await advance(400);
    expect(batches().map((batch) => batch.mutations.map((mutation) => mutation.op))).toEqual([
      ["deleteAccount", "patchSettings"],
    ]);
    expect(outbox.hasPendingAccountPush("a1")).toBe(true);
    await advance(1_000);
    expect(batches()).toHaveLength(1);
    setUnlockedVek(VEK);
    await outbox.flushNow();
    expect(batches()[1]?.mutations.map((mutation) => mutation.op)).toEqual(["upsertAccount"]);
    expect(outbox.hasPending()).toBe(false);
  });

  it("stops after a stale key version until the next sign-in resumes it", async () => {
    setServerKekVersion(3);
    outbox.enqueue(upsert("a1"));
    await advance(400);
    expect(stale).toBe(1);
    expect(results.at(-1)).toMatchObject({ ok: false, error: { name: "VaultKekVersionStaleError" } });
    outbox.enqueue(settings({ themeMode: "dark" }));
    await advance(600_000);
    expect(batches()).toHaveLength(1);
    setServerKekVersion(2);
    outbox.resumeAfterKekRefresh();
    await advance(400);
    expect(batches()).toHaveLength(2);
    expect(outbox.hasPending()).toBe(false);
  });

  it("quarantines a batch rejected as structurally invalid instead of retrying it", async () => {
    backend.answers.set("POST /api/vault/batch", {
      status: 400,
      body: {
        error: "invalid body",
        issues: [{ path: "mutations.0.account.email", message: "Invalid email" }],
      },
    });
    outbox.enqueue(upsert("a1"));
    await advance(400);
    await advance(600_000);
    expect(batches()).toHaveLength(1);
    expect(outbox.hasPending()).toBe(false);
    expect(rows.size).toBe(0);
    expect(lines).toContain(
      "warn [outbox] batch rejected as structurally invalid (1 issue(s)); quarantining 1 mutation(s) instead of retrying. first: mutations.0.account.email - Invalid email",
    );
  });

  it.each([
    ["a conflict is dropped", { ok: false, conflict: account("a1") }, false, []],
    ["a tombstoned record is dropped", { ok: false, error: { code: "stale_tombstoned" } }, false, []],
    [
      "an unregistered account is dropped and reported",
      { ok: false, error: { code: "unregistered_account" } },
      false,
      ["a1"],
    ],
    ["an empty ciphertext is kept and retried", { ok: false, error: { code: "empty_ciphertext" } }, true, []],
  ] as const)("per result: %s", async (_name, forced, kept, reported) => {
    backend.vault.forced.set("a1", forced as never);
    outbox.enqueue(upsert("a1"));
    await advance(400);
    expect(outbox.hasPendingAccountPush("a1")).toBe(kept);
    expect(unregistered).toEqual(reported);
    await advance(1_000);
    expect(batches()).toHaveLength(kept ? 2 : 1);
    if (kept) expect(batches()[1]?.idempotencyKey).not.toBe(batches()[0]?.idempotencyKey);
    expect(outbox.hasPending()).toBe(false);
  });

  it("waits for the first sync after sign-up", async () => {
    outbox.pauseUntilFirstSync();
    outbox.enqueue(settings({ themeMode: "dark" }));
    await advance(5_000);
    expect(batches()).toHaveLength(0);
    outbox.resumeAfterFirstSync();
    await advance(400);
    expect(batches()).toHaveLength(1);
  });
});

describe("batch keys and back-off", () => {
  it("derives the same key for the same entries in any order, another for another entry or key version", () => {
    const key = batchIdempotencyKey(["b", "a"], 2);
    expect(batchIdempotencyKey(["a", "b"], 2)).toBe(key);
    expect(key).toMatch(/^[0-9a-f]{64}$/);
    expect(batchIdempotencyKey(["a", "b", "c"], 2)).not.toBe(key);
    expect(batchIdempotencyKey(["a", "b"], 3)).not.toBe(key);
    expect(batchIdempotencyKey(["a", "b"], undefined)).not.toBe(key);
  });

  it.each([
    [1, 1_000],
    [2, 4_000],
    [3, 16_000],
    [4, 60_000],
    [5, 300_000],
    [9, 300_000],
  ])("attempt %s waits %s ms", (attempts, ms) => {
    expect(retryDelayMs(attempts)).toBe(ms);
  });
});
