import { createLogger } from "@corvanta/core/observability/logger";
import { breadcrumb } from "@corvanta/core/observability/telemetry";
import { apiBase } from "@corvanta/core/platform/backend/backendBuildSettings";
import { resetAllBreakers } from "@corvanta/core/platform/backend/breaker";
import { DEVICE_ID_HEADER } from "@corvanta/core/platform/backend/clientIdentity";
import { getDeviceId } from "@corvanta/core/platform/backend/deviceId";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { buildVaultAccountForPush } from "@corvanta/core/platform/vault/buildVaultAccountForPush";
import type { VaultKekVersionStaleError } from "@corvanta/core/platform/vault/vaultClientErrors";
import { VaultCryptoError } from "@corvanta/core/platform/vault/vaultCryptoError";
import { getVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import { VaultOutbox } from "@corvanta/core/platform/vault/vaultOutbox";
import type {
  VaultFlushResult,
  VaultOutboxPersistence,
} from "@corvanta/core/platform/vault/vaultOutboxTypes";
import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";
import { lockVaultDueToKekRotation } from "@corvanta/core/platform/vault/vaultSignin";
import { VaultSyncClient } from "@corvanta/core/platform/vault/vaultSyncClient";
import { encryptForInit } from "@corvanta/core/platform/vault/vaultUpsertEncryption";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { useAuthStore } from "../stores/authStore";
import { handleUnregisteredVaultAccount } from "./unregisteredAccount";

export const VAULT_FLUSH_TIMEOUT_MS = 5_000;

export interface VaultSyncStatus {
  lastVersion: number;
  lastSyncedAt: number | null;
  lastError: string | null;
  pending: number;
}

const log = createLogger("corvanta.vault.sync");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

interface Session {
  client: VaultSyncClient;
  outbox: VaultOutbox;
}

// One client and one outbox per signed-in session, built on first use and dropped at sign-out.
let session: Session | null = null;
let lastVersion = 0;
let lastSyncedAt: number | null = null;
let lastError: string | null = null;
let persistedLoaded = false;

export function buildVaultClient(): VaultSyncClient {
  return new VaultSyncClient({
    baseUrl: apiBase(),
    getSessionToken: loadSessionToken,
    getExtraHeaders: async () => ({ [DEVICE_ID_HEADER]: await getDeviceId() }),
  });
}

// The table is reached only once a store is open; before that a write is dropped (the entry stays queued).
const persistence: VaultOutboxPersistence = {
  load: async () => (hasDatabase() ? getDatabase().vaultOutbox.loadAll() : []),
  save: async (row) => {
    if (hasDatabase()) await getDatabase().vaultOutbox.upsert(row);
  },
  delete: async (key) => {
    if (hasDatabase()) await getDatabase().vaultOutbox.delete(key);
  },
  async hydrateUpsertSecret(accountId) {
    const tokenStore = getTokenStore();
    const account = (await tokenStore.loadAll()).find((candidate) => candidate.id === accountId);
    if (!account) return null;
    return (await buildVaultAccountForPush(account, tokenStore)).secret ?? {};
  },
};

function recordResult(result: VaultFlushResult): void {
  if (result.ok) {
    lastVersion = result.response.vaultVersion;
    lastSyncedAt = Date.now();
    lastError = null;
    return;
  }
  lastError = messageOf(result.error);
  const locked = result.error instanceof VaultCryptoError && result.error.reason === "vault-locked";
  (locked ? log.info : log.warn)(`[vaultSync] batch push failed: ${lastError}`);
}

function onKekStale(error: VaultKekVersionStaleError): void {
  log.warn(
    `[vaultSync] backend key version moved on (current=${error.currentKekVersion ?? "unknown"}); locking the vault until the next sign-in`,
  );
  breadcrumb("vault", "vault.kek-rotation-detected", { source: "outbox-flush" }, "warning");
  void lockVaultDueToKekRotation().finally(() =>
    useAuthStore.getState().setVaultLockReason("kek_version_stale"),
  );
}

async function cachedKekVersion(): Promise<number | undefined> {
  const material = await getVaultKeychain()
    ?.loadMaterial()
    .catch(() => null);
  return material ? material.kekVersion : undefined;
}

/** The session's client and outbox, built on first use; the persisted rows replay once a store is open. */
export function ensureVaultSession(): Session {
  if (!session) {
    const client = buildVaultClient();
    const outbox = new VaultOutbox({
      client,
      onResult: recordResult,
      transform: encryptForInit,
      kek: { getKekVersion: cachedKekVersion, onKekStale },
      persistence,
      onUnregisteredAccount: (account: VaultAccount) => handleUnregisteredVaultAccount(account),
    });
    session = { client, outbox };
  }
  if (!persistedLoaded && hasDatabase()) {
    persistedLoaded = true;
    const outbox = session.outbox;
    void outbox
      .loadPersisted()
      .catch((error: unknown) => log.warn(`[vaultSync] replay failed: ${messageOf(error)}`));
  }
  return session;
}

export const currentVaultOutbox = (): VaultOutbox | null => session?.outbox ?? null;

/** Sends the outbox now; gives up waiting after 5 s. Nothing when no outbox exists. */
export async function flushVault(): Promise<void> {
  const outbox = currentVaultOutbox();
  if (!outbox) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("vault flush timeout 5s")), VAULT_FLUSH_TIMEOUT_MS);
  });
  try {
    await Promise.race([outbox.flushNow(), deadline]);
  } finally {
    clearTimeout(timer);
  }
}

export const vaultHasPendingSettingsPush = (): boolean =>
  currentVaultOutbox()?.hasPendingSettingsPush() ?? false;
export const vaultHasPendingAccountPush = (id: string): boolean =>
  currentVaultOutbox()?.hasPendingAccountPush(id) ?? false;

export function getVaultSyncStatus(): VaultSyncStatus {
  return { lastVersion, lastSyncedAt, lastError, pending: currentVaultOutbox()?.pendingCount() ?? 0 };
}

export const pauseVaultOutboxUntilFirstSync = (): void => ensureVaultSession().outbox.pauseUntilFirstSync();
export const resumeVaultOutboxAfterFirstSync = (): void => currentVaultOutbox()?.resumeAfterFirstSync();
export const resumeVaultOutbox = (): void => currentVaultOutbox()?.resumeAfterKekRefresh();

/** Sign-out: nothing of this session's outbox may be replayed under the next user. */
export async function resetVaultBridgeForSignOut(): Promise<void> {
  resetAllBreakers();
  session?.outbox.dispose();
  session = null;
  lastVersion = 0;
  lastSyncedAt = null;
  lastError = null;
  persistedLoaded = false;
  if (!hasDatabase()) return;
  await getDatabase()
    .vaultOutbox.clear()
    .catch((error: unknown) => log.warn(`[vaultSync] clearing vault_outbox failed: ${messageOf(error)}`));
}
