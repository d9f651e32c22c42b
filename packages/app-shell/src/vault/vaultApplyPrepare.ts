import { canonicalProvider, type StoredAccount } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import { findLocalAccountForVaultId } from "@corvanta/core/platform/vault/accountMerge";
import { decryptSecretBlob, isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";

import { deriveCapabilities } from "../lib/deriveCapabilities";
import { withDeadline } from "./deadline";

export const DECRYPT_TIMEOUT_MS = 5_000;

const log = createLogger("corvanta.vault.apply");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface DecryptedRecords {
  records: VaultAccount[];
  /** Some record stayed sealed because the vault is locked. */
  skippedLocked: boolean;
}

/** Each record with its secret opened; a record that cannot be opened goes on without one. */
export async function decryptVaultRecords(records: readonly VaultAccount[]): Promise<DecryptedRecords> {
  let skippedLocked = false;
  const opened = await Promise.all(
    records.map(async (record): Promise<VaultAccount> => {
      const { secret: _ignored, ...sealed } = record;
      void _ignored;
      if (!sealed.secretCiphertext) return sealed;
      if (!isVaultUnlocked()) {
        skippedLocked = true;
        return sealed;
      }
      try {
        const secret = await withDeadline(
          decryptSecretBlob(sealed.secretCiphertext),
          DECRYPT_TIMEOUT_MS,
          `decrypt timeout after ${DECRYPT_TIMEOUT_MS}ms for accountId=${record.id.slice(0, 8)}`,
        );
        return { ...sealed, secret };
      } catch (error) {
        log.warn(`[vaultApply] decrypting ${record.id} failed: ${messageOf(error)}`);
        return sealed;
      }
    }),
  );
  return { records: opened, skippedLocked };
}

export interface DefaultAccountSettings {
  rememberLastActiveAccount: boolean;
  lastActiveAccountId: string | null;
  defaultAccountId: string | null;
}

const PREFERRED_MAIL_PROVIDERS = new Set(["gmail", "google", "microsoft", "jmap", "fastmail", "imap"]);

/** The record applied first and alone: it becomes the active account of an empty device. */
export function chooseDefaultRecord(
  records: readonly VaultAccount[],
  locals: readonly StoredAccount[],
  settings: DefaultAccountSettings,
): VaultAccount | null {
  const candidates = records.map((record) => {
    const local = findLocalAccountForVaultId(locals, record);
    const mail = deriveCapabilities({
      id: local?.id ?? record.id,
      provider: canonicalProvider(record.provider),
      session: local?.session ?? null,
      mailboxConfirmed: record.mailboxConfirmed,
      tokens: { scope: record.secret?.scope ?? local?.tokens.scope ?? record.tokenScope ?? "" },
    }).mail;
    return { record, id: local?.id ?? record.id, mail };
  });
  const byId = (id: string | null) =>
    id === null ? undefined : candidates.find((candidate) => candidate.id === id);
  const chosen =
    (settings.rememberLastActiveAccount ? byId(settings.lastActiveAccountId) : undefined) ??
    byId(settings.defaultAccountId) ??
    candidates.find(
      (candidate) => candidate.mail && PREFERRED_MAIL_PROVIDERS.has(candidate.record.provider),
    ) ??
    candidates.find((candidate) => candidate.mail) ??
    candidates[0];
  return chosen?.record ?? null;
}
