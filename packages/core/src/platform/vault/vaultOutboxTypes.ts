import type { SecretBlob } from "./secretBlob";
import type { VaultKekVersionStaleError } from "./vaultClientErrors";
import type { VaultAccount, VaultBatchRequest, VaultBatchResponse, VaultMutation } from "./vaultRecords";

/** One row of the outbox table: the mutation without its credentials. */
export interface PersistedVaultMutation {
  key: string;
  op: string;
  mutationJson: string;
  enqueuedAt: number;
  attempts: number;
  idempotencyKey: string | null;
}

export interface VaultOutboxPersistence {
  load(): Promise<PersistedVaultMutation[]>;
  save(row: PersistedVaultMutation): Promise<void>;
  delete(key: string): Promise<void>;
  /** The credentials of a live account for a replayed upsert; null when the account is gone. */
  hydrateUpsertSecret(accountId: string): Promise<SecretBlob | null>;
}

export type VaultFlushResult = { ok: true; response: VaultBatchResponse } | { ok: false; error: unknown };

export interface VaultOutboxOptions {
  client: { batch(request: VaultBatchRequest): Promise<VaultBatchResponse> };
  onResult: (result: VaultFlushResult) => void;
  /** Encrypts an upsert's credentials just before sending; other mutations pass through. */
  transform: (mutation: VaultMutation) => Promise<VaultMutation>;
  kek: {
    getKekVersion: () => Promise<number | undefined> | number | undefined;
    onKekStale: (error: VaultKekVersionStaleError) => void;
  };
  persistence: VaultOutboxPersistence;
  onUnregisteredAccount: (account: VaultAccount) => void;
}
