import { expect } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { resetLogSink, setLogLevels, setLogSink } from "@corvanta/core/observability/logger";
import { registerCreateAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import { mailStoreAccountMetadata } from "@corvanta/core/platform/tokenStore/accountMetadataStore";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { getAccountVaultSync } from "@corvanta/core/platform/tokenStore/accountVaultSync";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { createVaultPushOnSave } from "@corvanta/core/platform/tokenStore/vaultPushOnSave";
import { storedToVault } from "@corvanta/core/platform/vault/accountMerge";
import { SecretVaultKeychain } from "@corvanta/core/platform/vault/secretVaultKeychain";
import { getUnlockedVek, isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import { registerVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import { generateFreshVaultMaterial } from "@corvanta/core/platform/vault/vaultSignin";
import { encryptVaultUpsert } from "@corvanta/core/platform/vault/vaultUpsertEncryption";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { Database } from "@corvanta/database/database";
import { registerDatabase } from "@corvanta/database/databaseSlot";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";

import { resetSettingsPersistence } from "../settings/settingsPersistence";
import { authLifecycleHooks } from "../stores/auth/authHooks";
import { useAuthStore } from "../stores/authStore";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { registerVaultSync } from "../vault/registerVaultSync";
import { resetAuth, startAuthDevice, type AuthDevice } from "./authDevice";

export { until } from "./until";

export const ADA = "ada@example.org";
const PASSWORD = "correct horse";

/**
 * One device over the real host: its mail store, credential chain and vault key cache, signed in to the
 * fake backend's vault. Adapters are fakes: what an apply routes is under test, not a mail protocol.
 */
export interface VaultApplyDevice {
  env: AuthDevice;
  db: Database;
  tokenStore: SqliteTokenStore;
  settings: { current: SettingsObject };
  lines: string[];
  /** The vault key of the last sign-in, to unlock again after a test locked it. */
  vek: Uint8Array | null;
}

export async function startVaultApplyDevice(): Promise<VaultApplyDevice> {
  const env = await startAuthDevice();
  const db = (await openTestMailStore(env.device.host)).db;
  registerDatabase(db);
  registerAccountRowStore(mailStoreAccountRows);
  const tokenStore = new SqliteTokenStore({
    metadata: mailStoreAccountMetadata,
    storage: env.device.secrets,
    onSave: createVaultPushOnSave(getAccountVaultSync),
  });
  registerTokenStore(tokenStore);
  registerVaultKeychain(new SecretVaultKeychain(env.device.secrets));
  const settings = { current: {} as SettingsObject };
  registerSettingsService({
    loadSettings: async () => settings.current,
    saveSettings: async (next) => void (settings.current = next),
  });
  registerCreateAdapterFor(async (account) => new FakeEmailAdapter({ accountId: account.id }));
  registerVaultSync();
  return { env, db, tokenStore, settings, lines: [], vek: null };
}

/** Signed out, an empty store and vault, then Ada signed in with her vault unlocked. */
export async function freshSignedInDevice(device: VaultApplyDevice): Promise<void> {
  const { env } = device;
  await useAuthStore
    .getState()
    .signOut()
    .catch(() => undefined);
  await authLifecycleHooks().resetVaultSync?.();
  await authLifecycleHooks().forgetFirstSync?.();
  await resetAuth(env);
  env.backend.vault.vaults.clear();
  env.backend.vault.registry.clear();
  await device.db.driver.exec("DELETE FROM accounts");
  await device.tokenStore.clear();
  resetSettingsPersistence();
  device.settings.current = {};
  useInboxStore.setState(inboxStoreInitialState, true);
  useInboxStore.getState().setBootstrapComplete(true);
  device.lines = [];
  setLogLevels({ "corvanta.vault": "info" });
  setLogSink((level, _namespace, message) => void device.lines.push(`${level} ${message}`));
  const fresh = await generateFreshVaultMaterial(PASSWORD);
  env.backend.addAccount(ADA, PASSWORD, {
    kekSalt: fresh.kekSalt,
    wrappedVek: fresh.wrappedVek,
    kekVersion: 1,
    vaultWrapCheck: fresh.vaultWrapCheck,
    kekIterations: fresh.kekIterations,
  });
  expect(await useAuthStore.getState().signIn(ADA, PASSWORD)).toEqual({ ok: true });
  expect(isVaultUnlocked()).toBe(true);
  device.vek = getUnlockedVek();
}

export function stopLogCapture(): void {
  setLogLevels({});
  resetLogSink();
}

export const vaultOf = (device: VaultApplyDevice) => device.env.backend.vault.vaultOf(ADA);

/** Another device's record in the vault, sealed under the vault key as a real push seals it. */
export async function putVaultRecord(device: VaultApplyDevice, account: StoredAccount): Promise<void> {
  const vault = vaultOf(device);
  const sealed = await encryptVaultUpsert(storedToVault(account, 0));
  vault.version += 1;
  vault.accounts.set(account.id, { ...sealed, version: vault.version, changedAt: vault.version });
  vault.initializedAt ??= new Date().toISOString();
  device.env.backend.vault.registry.set(account.id, {
    owner: ADA,
    provider: account.provider,
    email: account.email.toLowerCase(),
  });
}

export function tombstoneVaultRecord(device: VaultApplyDevice, account: StoredAccount): void {
  const vault = vaultOf(device);
  vault.accounts.delete(account.id);
  vault.version += 1;
  vault.tombstones.set(account.id, {
    id: account.id,
    deletedAt: new Date().toISOString(),
    provider: account.provider,
    email: account.email,
    changedAt: vault.version,
  });
}

export const imapAccount = (id: string, fields: Partial<StoredAccount> = {}): StoredAccount => ({
  id,
  provider: "imap",
  email: `${id}@example.org`,
  displayName: `Ada ${id}`,
  identities: [],
  tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
  session: null,
  imap: { host: "imap.example.org", port: 993, secure: true, user: id, pass: `imap-${id}` },
  smtp: { host: "smtp.example.org", port: 465, secure: true, user: id, pass: `smtp-${id}` },
  ...fields,
});

export const storeEntry = (id: string) =>
  useInboxStore.getState().accounts.find((entry) => entry.account.id === id);
