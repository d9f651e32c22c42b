import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { mailStoreAccountMetadata } from "@corvanta/core/platform/tokenStore/accountMetadataStore";
import { getAccountVaultSync } from "@corvanta/core/platform/tokenStore/accountVaultSync";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { createVaultPushOnSave } from "@corvanta/core/platform/tokenStore/vaultPushOnSave";
import { SecretVaultKeychain } from "@corvanta/core/platform/vault/secretVaultKeychain";
import { decryptSecretBlob, isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import { registerVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import type { VaultBatchRequest, VaultMutation } from "@corvanta/core/platform/vault/vaultRecords";
import { generateFreshVaultMaterial } from "@corvanta/core/platform/vault/vaultSignin";
import type { Database } from "@corvanta/database/database";
import { registerDatabase } from "@corvanta/database/databaseSlot";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";

import { authLifecycleHooks } from "../stores/auth/authHooks";
import { useAuthStore } from "../stores/authStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../testing/authDevice";
import { deleteAccountOnVault, normalizeDeleteIdentity, pushAccountsBatch } from "./vaultPush";
import { getVaultSyncStatus } from "./vaultSession";
import { registerVaultSync } from "./registerVaultSync";

const ADA = "ada@example.org";
const PASSWORD = "correct horse";
const IMAP_PASS = "imap-pass-7f3e";
const SMTP_PASS = "smtp-pass-91ac";

let env: AuthDevice;
let db: Database;
let tokenStore: SqliteTokenStore;
let lines: string[];
const auth = () => useAuthStore.getState();

beforeAll(async () => {
  env = await startAuthDevice();
  db = (await openTestMailStore(env.device.host)).db;
  registerDatabase(db);
  registerAccountRowStore(mailStoreAccountRows);
  tokenStore = new SqliteTokenStore({
    metadata: mailStoreAccountMetadata,
    storage: env.device.secrets,
    onSave: createVaultPushOnSave(getAccountVaultSync),
  });
  registerTokenStore(tokenStore);
  registerVaultKeychain(new SecretVaultKeychain(env.device.secrets));
  registerVaultSync();
}, 30_000);
afterAll(() => env.close());
beforeEach(async () => {
  // What sign-out runs: the outbox and this session's claims go.
  await authLifecycleHooks().resetVaultSync?.();
  await resetAuth(env);
  env.backend.vault.vaults.clear();
  env.backend.vault.registry.clear();
  await db.driver.exec("DELETE FROM accounts");
  lines = [];
  setLogSink((level, _ns, message) => void lines.push(`${level} ${message}`));
  return () => resetLogSink();
});

async function adaSignedIn(): Promise<void> {
  const fresh = await generateFreshVaultMaterial(PASSWORD);
  env.backend.addAccount(ADA, PASSWORD, {
    kekSalt: fresh.kekSalt,
    wrappedVek: fresh.wrappedVek,
    kekVersion: 1,
    vaultWrapCheck: fresh.vaultWrapCheck,
    kekIterations: fresh.kekIterations,
  });
  expect(await auth().signIn(ADA, PASSWORD)).toEqual({ ok: true });
  expect(isVaultUnlocked()).toBe(true);
}

const imapAccount = (id = "imap-1"): StoredAccount => ({
  id,
  provider: "imap",
  email: `${id}@example.org`,
  displayName: "Ada at work",
  identities: [],
  tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
  session: null,
  imap: { host: "imap.example.org", port: 993, secure: true, user: "ada", pass: IMAP_PASS },
  smtp: { host: "smtp.example.org", port: 465, secure: true, user: "ada", pass: SMTP_PASS },
});

async function until(condition: () => boolean | Promise<boolean>, what: string): Promise<void> {
  for (let i = 0; i < 500; i += 1) {
    if (await condition()) return;
    await new Promise((done) => setTimeout(done, 20));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const vaultOfAda = () => env.backend.vault.vaultOf(ADA);
const batches = () =>
  env.backend.requestsTo("/api/vault/batch").map((request) => JSON.parse(request.text) as VaultBatchRequest);

function expectNoSecretAnywhere(rowsJson: string): void {
  for (const secret of [IMAP_PASS, SMTP_PASS]) {
    expect(env.backend.received.some((request) => request.text.includes(secret))).toBe(false);
    expect(rowsJson).not.toContain(secret);
    expect(lines.some((line) => line.includes(secret))).toBe(false);
  }
  expect(env.backend.vault.plaintextSeen).toEqual([]);
}

describe("an account saved on this device reaches the vault", () => {
  it("signed in: claimed, then pushed encrypted under the vault key", async () => {
    await adaSignedIn();
    await tokenStore.save(imapAccount());
    await until(() => vaultOfAda().accounts.has("imap-1"), "the vault record");
    expect(env.backend.vault.registry.get("imap-1")).toMatchObject({ owner: ADA, provider: "imap" });
    const record = vaultOfAda().accounts.get("imap-1");
    expect(record?.secret).toBeUndefined();
    const secret = await decryptSecretBlob(record?.secretCiphertext ?? "");
    expect(secret).toMatchObject({
      imapPass: IMAP_PASS,
      smtpPass: SMTP_PASS,
      imapConfig: { host: "imap.example.org" },
    });
    expectNoSecretAnywhere(JSON.stringify(await db.vaultOutbox.loadAll()));
    expect(getVaultSyncStatus()).toMatchObject({ lastError: null, pending: 0 });
    expect(getVaultSyncStatus().lastVersion).toBeGreaterThan(0);
  });

  it("saved while signed out: claimed at sign-in before its first upsert", async () => {
    await tokenStore.save(imapAccount("early"));
    expect(env.backend.requestsTo("/api/accounts/register")).toHaveLength(0);
    await adaSignedIn();
    await until(() => vaultOfAda().accounts.has("early"), "the buffered account's record");
    const order = env.backend.received.map((request) => request.url);
    expect(order.indexOf("/api/accounts/register")).toBeLessThan(order.indexOf("/api/vault/batch"));
  });

  it("a failed claim keeps the account off the vault instead of risking the unregistered wipe", async () => {
    await adaSignedIn();
    env.backend.answers.set("POST /api/accounts/register", { status: 500, body: { error: "boom" } });
    await tokenStore.save(imapAccount("unclaimed"));
    await until(
      () => lines.some((line) => line.includes("[accountRegistry] claim failed for unclaimed")),
      "the log",
    );
    await new Promise((done) => setTimeout(done, 600));
    expect(batches()).toHaveLength(0);
  });

  it("a stale key version locks the vault; the next sign-in sends the upsert under the current key", async () => {
    await adaSignedIn();
    const owner = env.backend.accounts.get(ADA);
    if (owner?.vaultMaterial) owner.vaultMaterial.kekVersion = 2;
    await tokenStore.save(imapAccount());
    await until(() => auth().vaultLockReason === "kek_version_stale", "the stale-key lock");
    expect(isVaultUnlocked()).toBe(false);
    expect(vaultOfAda().accounts.has("imap-1")).toBe(false);
    expect(await auth().signIn(ADA, PASSWORD)).toEqual({ ok: true });
    await until(() => vaultOfAda().accounts.has("imap-1"), "the upsert after sign-in");
    expect(batches().at(-1)?.expectedKekVersion).toBe(2);
  });

  it("sign-out empties the outbox table", async () => {
    await adaSignedIn();
    env.backend.answers.set("POST /api/vault/batch", { status: 503, body: "busy" });
    await tokenStore.save(imapAccount());
    await until(async () => (await db.vaultOutbox.loadAll()).length === 1, "the persisted row");
    await auth().signOut();
    expect(await db.vaultOutbox.loadAll()).toEqual([]);
    expect(getVaultSyncStatus()).toEqual({ lastVersion: 0, lastSyncedAt: null, lastError: null, pending: 0 });
  });
});

describe("direct vault writes", () => {
  it("deleteAccountOnVault tombstones the record, and throws when the backend reports a conflict", async () => {
    await adaSignedIn();
    await deleteAccountOnVault("imap-1", { provider: "imap", email: "imap-1@example.org" });
    expect(vaultOfAda().tombstones.get("imap-1")).toMatchObject({
      provider: "imap",
      email: "imap-1@example.org",
    });
    env.backend.vault.forced.set("other", {
      ok: false,
      conflict: { version: 3, settings: {}, updatedAt: "x" },
    });
    await expect(deleteAccountOnVault("other", null)).rejects.toThrow(
      '[vaultDelete] server reported failure: {"ok":false,"conflict":',
    );
    const last = batches().at(-1);
    expect(last?.idempotencyKey).toMatch(/^delete-other-\d+$/);
    expect(last?.mutations).toEqual([{ op: "deleteAccount", id: "other" }]);
  });

  it("pushAccountsBatch sends chunks of 20 records at once, each encrypted", async () => {
    await adaSignedIn();
    const accounts = Array.from({ length: 45 }, (_, index) => imapAccount(`re-${index}`));
    for (const account of accounts)
      env.backend.vault.registry.set(account.id, { owner: ADA, provider: "imap", email: account.email });
    await pushAccountsBatch([...accounts, { ...imapAccount("local-only"), provider: "eds" }]);
    const sent = batches();
    expect(sent.map((batch) => batch.mutations.length)).toEqual([20, 20, 5]);
    expect(sent.map((batch) => batch.idempotencyKey.replace(/-\d+-/, "-<ms>-"))).toEqual([
      "resurrect-<ms>-0",
      "resurrect-<ms>-20",
      "resurrect-<ms>-40",
    ]);
    expect(sent.every((batch) => batch.expectedKekVersion === 1)).toBe(true);
    const first = sent[0]?.mutations[0] as Extract<VaultMutation, { op: "upsertAccount" }>;
    expect(await decryptSecretBlob(first.account.secretCiphertext)).toMatchObject({ imapPass: IMAP_PASS });
    expect(vaultOfAda().accounts.size).toBe(45);
    expectNoSecretAnywhere("");
  });

  it.each([
    ["jmap", "fastmail"],
    ["gmail", "google"],
    ["google", "google"],
    ["microsoft", "microsoft"],
    ["proton", "proton"],
    ["dav", "dav"],
    ["tuta", null],
    ["eds", null],
  ])("a delete of a %s account carries the provider %s", (provider, sent) => {
    expect(normalizeDeleteIdentity({ provider, email: "a@example.org" })?.provider ?? null).toBe(sent);
  });
});
