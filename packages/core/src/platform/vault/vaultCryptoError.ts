export type VaultCryptoErrorReason =
  "not-initialized" | "vault-locked" | "bad-format" | "unknown-version" | "decrypt-failed";

/** Every failure of the vault cryptography: a reason callers branch on, and a message for logs. */
export class VaultCryptoError extends Error {
  override readonly name = "VaultCryptoError";

  constructor(
    readonly reason: VaultCryptoErrorReason,
    message: string,
  ) {
    super(message);
  }
}
