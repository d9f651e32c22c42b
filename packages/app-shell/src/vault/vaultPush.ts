import { createLogger } from "@corvanta/core/observability/logger";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { buildVaultAccountForPush } from "@corvanta/core/platform/vault/buildVaultAccountForPush";
import { getVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import type { VaultMutation, VaultSettings } from "@corvanta/core/platform/vault/vaultRecords";
import { encryptVaultUpsert } from "@corvanta/core/platform/vault/vaultUpsertEncryption";

import { isGuestSessionEmail, useAuthStore } from "../stores/authStore";
import { buildVaultClient, ensureVaultSession, flushVault } from "./vaultSession";

export const RESURRECT_CHUNK = 20;

export interface VaultDeleteIdentity {
  provider: string;
  email: string;
}

const log = createLogger("corvanta.vault.sync");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

const DELETE_PROVIDERS: Readonly<Record<string, string>> = {
  jmap: "fastmail",
  gmail: "google",
  google: "google",
  microsoft: "microsoft",
  fastmail: "fastmail",
  imap: "imap",
  dav: "dav",
  proton: "proton",
};

/** The identity a delete carries, so a device holding the account under another id still matches it. */
export function normalizeDeleteIdentity(
  identity: VaultDeleteIdentity | null | undefined,
): VaultDeleteIdentity | null {
  const provider = identity ? DELETE_PROVIDERS[identity.provider] : undefined;
  return identity && provider ? { provider, email: identity.email } : null;
}

function deleteMutation(id: string, identity: VaultDeleteIdentity | null | undefined): VaultMutation {
  const normalized = normalizeDeleteIdentity(identity);
  return { op: "deleteAccount", id, ...(normalized ?? {}) };
}

/** Queues an account's record for the vault (credentials sealed at send time). */
export async function pushAccount(account: StoredAccount): Promise<void> {
  if (account.provider === "eds") return;
  const user = useAuthStore.getState().user;
  if (!user) {
    log.warn(
      `[vaultSync] pushAccount: no signed-in user in memory — DROPPING vault push for ${account.id} (${account.provider}); it will not survive a reload`,
    );
    return;
  }
  if (isGuestSessionEmail(user.email)) return;
  try {
    const record = await buildVaultAccountForPush(account, getTokenStore(), 0);
    ensureVaultSession().outbox.enqueue({ op: "upsertAccount", account: record });
  } catch (error) {
    log.warn(`[vaultSync] pushAccount: building the record for ${account.id} failed: ${messageOf(error)}`);
  }
}

export function pushAccountDelete(id: string, identity?: VaultDeleteIdentity | null): void {
  ensureVaultSession().outbox.enqueue(deleteMutation(id, identity));
}

export function enqueueSettingsPatch(patch: VaultSettings): void {
  ensureVaultSession().outbox.enqueue({ op: "patchSettings", patch });
}

const pushSettingsSlot = loudSlot<(patch: VaultSettings) => void>("pushSettings", "registerPushSettings");
export const registerPushSettings = pushSettingsSlot.register;
export const pushSettings = (patch: VaultSettings): void => pushSettingsSlot.get()(patch);

async function cachedKekVersion(): Promise<number | undefined> {
  const material = await getVaultKeychain()
    ?.loadMaterial()
    .catch(() => null);
  return material ? material.kekVersion : undefined;
}

/** Re-creates records missing from a snapshot, at once and outside the outbox; errors reach the caller. */
export async function pushAccountsBatch(accounts: readonly StoredAccount[]): Promise<void> {
  const pushable = accounts.filter((account) => account.provider !== "eds");
  const kekVersion = await cachedKekVersion();
  const client = ensureVaultSession().client;
  const tokenStore = getTokenStore();
  for (let start = 0; start < pushable.length; start += RESURRECT_CHUNK) {
    const chunk = pushable.slice(start, start + RESURRECT_CHUNK);
    const mutations: VaultMutation[] = [];
    for (const account of chunk) {
      const record = await encryptVaultUpsert(await buildVaultAccountForPush(account, tokenStore, 0));
      mutations.push({ op: "upsertAccount", account: record });
    }
    await client.batch({
      idempotencyKey: `resurrect-${Date.now()}-${start}`,
      mutations,
      ...(kekVersion !== undefined ? { expectedKekVersion: kekVersion } : {}),
    });
  }
}

/** Deletes an account's record now; the caller changes local state only once this resolved. */
export async function deleteAccountOnVault(id: string, identity?: VaultDeleteIdentity | null): Promise<void> {
  await flushVault().catch((error: unknown) =>
    log.warn(`[vaultDelete] flush before delete failed: ${messageOf(error)}`),
  );
  const client = buildVaultClient();
  const answer = await client.batch({
    idempotencyKey: `delete-${id}-${Date.now()}`,
    mutations: [deleteMutation(id, identity)],
  });
  const result = answer.results[0];
  if (!result?.ok)
    throw new Error(`[vaultDelete] server reported failure: ${JSON.stringify(result ?? null)}`);
}
