import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import { FakeAuthBackend } from "@corvanta/core/testing/fakeAuthBackend";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import type { SecretBlob } from "@corvanta/core/platform/vault/secretBlob";
import {
  decryptSecretBlob,
  initVaultCrypto,
  lockVault,
  setUnlockedVek,
} from "@corvanta/core/platform/vault/vaultCrypto";
import { VaultOutbox } from "@corvanta/core/platform/vault/vaultOutbox";
import type {
  VaultAccount,
  VaultBatchRequest,
  VaultMutation,
} from "@corvanta/core/platform/vault/vaultRecords";
import { VaultSyncClient } from "@corvanta/core/platform/vault/vaultSyncClient";
import { encryptForInit } from "@corvanta/core/platform/vault/vaultUpsertEncryption";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

import type { Database } from "../database";
import { openMailStoreBeforeEach } from "../testing/mailStoreFixtures";

initVaultCrypto(createWebCryptoPlatform());
const VEK = new Uint8Array(32).fill(4);
const EMAIL = "owner@example.com";

let db: Database;
openMailStoreBeforeEach((store) => void (db = store.db));

let backend: FakeAuthBackend;
let token: string;
let liveSecrets: Map<string, SecretBlob>;
let lines: string[];
const outboxes: VaultOutbox[] = [];

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
  backend.addAccount(EMAIL, "pw", { kekSalt: "s", wrappedVek: "w", kekVersion: 1, vaultWrapCheck: null });
});
afterAll(() => backend.stop());
beforeEach(() => {
  backend.received.length = 0;
  backend.vault.vaults.clear();
  token = backend.openSession(EMAIL);
  liveSecrets = new Map([["a1", { imapPass: "imap-secret-a1" }]]);
  lines = [];
  setLogSink((level, _ns, message) => void lines.push(`${level} ${message}`));
  setUnlockedVek(VEK);
});
afterEach(() => {
  for (const outbox of outboxes.splice(0)) outbox.dispose();
  resetLogSink();
  lockVault();
});

/** An outbox over the real table, as a page builds it at each start. */
function startOutbox(): { outbox: VaultOutbox; clock: ManualClock } {
  const clock = new ManualClock();
  const outbox = new VaultOutbox(
    {
      client: new VaultSyncClient({ baseUrl: backend.base, getSessionToken: () => token }),
      onResult: () => undefined,
      transform: encryptForInit,
      kek: { getKekVersion: () => 1, onKekStale: () => undefined },
      persistence: {
        load: () => db.vaultOutbox.loadAll(),
        save: (row) => db.vaultOutbox.upsert(row),
        delete: (key) => db.vaultOutbox.delete(key),
        hydrateUpsertSecret: async (id) => liveSecrets.get(id) ?? null,
      },
      onUnregisteredAccount: () => undefined,
    },
    clock,
  );
  outboxes.push(outbox);
  return { outbox, clock };
}

const account = (id: string): VaultAccount => ({
  id,
  provider: "google",
  email: `${id}@example.com`,
  displayName: id,
  secretCiphertext: "",
  secret: liveSecrets.get(id) ?? {},
  status: "active",
  version: 0,
  updatedAt: "2026-01-01T00:00:00.000Z",
});
const upsert = (id: string): VaultMutation => ({ op: "upsertAccount", account: account(id) });
const sentBatches = () =>
  backend.requestsTo("/api/vault/batch").map((request) => JSON.parse(request.text) as VaultBatchRequest);

async function until(condition: () => boolean | Promise<boolean>): Promise<void> {
  for (let i = 0; i < 200; i += 1) {
    if (await condition()) return;
    await new Promise((done) => setTimeout(done, 10));
  }
  throw new Error("condition not met in time");
}

describe("VaultOutboxRepo", () => {
  it("upserts by key, loads oldest first, deletes and clears", async () => {
    const row = (key: string, enqueuedAt: number) => ({
      key,
      op: "patchSettings",
      mutationJson: JSON.stringify({ op: "patchSettings", patch: { at: enqueuedAt } }),
      enqueuedAt,
      attempts: 0,
      idempotencyKey: `token-${enqueuedAt}`,
    });
    await db.vaultOutbox.upsert(row("b", 20));
    await db.vaultOutbox.upsert(row("a", 10));
    await db.vaultOutbox.upsert(row("b", 30));
    expect(await db.vaultOutbox.loadAll()).toEqual([row("a", 10), row("b", 30)]);
    await db.vaultOutbox.delete("a");
    expect((await db.vaultOutbox.loadAll()).map((entry) => entry.key)).toEqual(["b"]);
    await db.vaultOutbox.clear();
    expect(await db.vaultOutbox.loadAll()).toEqual([]);
  });

  it("refuses a row that carries credentials", async () => {
    await expect(
      db.vaultOutbox.upsert({
        key: "upsert:a1",
        op: "upsertAccount",
        mutationJson: JSON.stringify(upsert("a1")),
        enqueuedAt: 1,
        attempts: 0,
        idempotencyKey: "t",
      }),
    ).rejects.toThrow("refusing a row with credentials");
  });
});

describe("the vault outbox across a restart", () => {
  it("keeps queued upserts without their secret and sends them with a fresh ciphertext after a restart", async () => {
    lockVault();
    const first = startOutbox();
    first.outbox.enqueue(upsert("a1"));
    first.outbox.enqueue(upsert("gone"));
    await until(async () => (await db.vaultOutbox.loadAll()).length === 2);
    const stored = await db.vaultOutbox.loadAll();
    expect(stored.map((row) => row.key)).toEqual(["upsert:a1", "upsert:gone"]);
    expect(JSON.stringify(stored)).not.toContain("imap-secret-a1");
    first.outbox.dispose();

    setUnlockedVek(VEK);
    const second = startOutbox();
    await second.outbox.loadPersisted();
    // The account removed meanwhile is dropped from the table.
    expect(second.outbox.pendingCount()).toBe(1);
    second.clock.advance(400);
    await until(async () => (await db.vaultOutbox.loadAll()).length === 0);
    const [batch] = sentBatches();
    const sent = batch?.mutations[0] as Extract<VaultMutation, { op: "upsertAccount" }>;
    expect(sent.account.id).toBe("a1");
    expect(await decryptSecretBlob(sent.account.secretCiphertext)).toEqual({ imapPass: "imap-secret-a1" });
    expect(backend.received.some((request) => request.text.includes("imap-secret-a1"))).toBe(false);
  });

  it("drops a corrupt row with a warning", async () => {
    await db.vaultOutbox.upsert({
      key: "settings:root",
      op: "patchSettings",
      mutationJson: "{not json",
      enqueuedAt: 1,
      attempts: 0,
      idempotencyKey: "t1",
    });
    const { outbox } = startOutbox();
    await outbox.loadPersisted();
    expect(lines).toContain(
      "warn [vaultOutboxPersistence] corrupt mutation_json for key=settings:root; dropping",
    );
    expect(await db.vaultOutbox.loadAll()).toEqual([]);
    expect(outbox.hasPending()).toBe(false);
  });
});
