import type { SecretBlob } from "./secretBlob";

/** A send-as identity as the vault carries it. */
export interface VaultIdentity {
  id: string;
  email: string;
  displayName: string;
  isPrimary: boolean;
  replyTo?: string;
  signature?: string;
  providerData?: unknown;
}

export type VaultProvider =
  "gmail" | "google" | "microsoft" | "fastmail" | "jmap" | "imap" | "dav" | "proton" | "tuta";

/** One account's record in the vault: metadata in the clear, credentials only as `secretCiphertext`. */
export interface VaultAccount {
  id: string;
  provider: VaultProvider;
  email: string;
  displayName: string;
  identities?: VaultIdentity[];
  secretCiphertext: string;
  /** Never on the wire: filled after decryption and before encryption. */
  secret?: SecretBlob;
  color?: string;
  senderName?: string;
  signature?: string;
  replyTo?: string;
  signatureConfig?: Record<string, unknown>;
  authMode?: "oauth" | "basic";
  oauthConfig?: Record<string, unknown>;
  status: "active" | "paused" | "error";
  /** Written by the backend only. */
  tokenSource?: "backend";
  tokenScope?: string;
  mailboxConfirmed?: boolean;
  threadingEnabled?: boolean;
  version: number;
  updatedAt: string;
}

export interface VaultTombstone {
  id: string;
  deletedAt: string;
  provider?: string;
  email?: string;
}

/** Cross-device settings; each field's meaning belongs to the setting's owner. */
export type VaultSettings = Record<string, unknown>;

export interface VaultSettingsEnvelope {
  version: number;
  settings: VaultSettings;
  updatedAt: string;
}

export interface VaultAccountError {
  id: string;
  code: "secret_read_failed";
}

export interface VaultSnapshot {
  vaultVersion: number;
  kekVersion: number;
  vaultWrapCheck: string | null;
  accounts: VaultAccount[];
  accountErrors?: VaultAccountError[];
  tombstones: VaultTombstone[];
  settings: VaultSettingsEnvelope | null;
  initializedAt: string | null;
}

export interface VaultDelta {
  vaultVersion: number;
  kekVersion: number;
  vaultWrapCheck: string | null;
  changedAccounts: VaultAccount[];
  accountErrors?: VaultAccountError[];
  tombstones: VaultTombstone[];
  settings: VaultSettingsEnvelope | null;
}

export type VaultMutation =
  | { op: "upsertAccount"; account: VaultAccount; ifMatch?: number }
  | { op: "deleteAccount"; id: string; ifMatch?: number; provider?: string; email?: string }
  | { op: "patchSettings"; patch: VaultSettings; ifMatch?: number };

export interface VaultBatchRequest {
  idempotencyKey: string;
  contentHash?: string;
  mutations: VaultMutation[];
  expectedKekVersion?: number;
}

export interface VaultIssue {
  path: string;
  message: string;
}

export type VaultMutationResult =
  | { ok: true; version: number }
  | { ok: false; conflict: VaultAccount | VaultSettingsEnvelope }
  | { ok: false; invalid: { issues: VaultIssue[] } }
  | {
      ok: false;
      error: { code: "empty_ciphertext" | "stale_tombstoned" | "unregistered_account"; message?: string };
    };

export interface VaultBatchResponse {
  vaultVersion: number;
  kekVersion: number;
  results: VaultMutationResult[];
}

export interface VaultInitPayload {
  accounts: VaultAccount[];
  settings?: VaultSettings;
  force?: boolean;
  expectedKekVersion?: number;
}
