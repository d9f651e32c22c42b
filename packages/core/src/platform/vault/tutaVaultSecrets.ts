import type { StoredAccount, TutaAccountState } from "../../models/storedAccount";
import type { TutaSecretBundle } from "../tokenStore/tokenStore";
import type { SecretBlob } from "./secretBlob";

const filled = (text: unknown): text is string => typeof text === "string" && text !== "";

/** The Tuta re-login material for the vault: only with the user's consent to keep the passphrase. */
export function tutaSecretBlobFromStored(
  account: Pick<StoredAccount, "tuta">,
  secrets: TutaSecretBundle | null,
): Pick<SecretBlob, "tutaMailAddress" | "tutaPassphrase"> {
  if (!secrets || !filled(secrets.passphrase) || account.tuta?.passphraseInKeychain !== true) return {};
  return { tutaMailAddress: secrets.mailAddress, tutaPassphrase: secrets.passphrase };
}

export function tutaSecretsFromVaultSecret(secret: SecretBlob | undefined): TutaSecretBundle | undefined {
  if (!secret || !filled(secret.tutaMailAddress) || !filled(secret.tutaPassphrase)) return undefined;
  return { mailAddress: secret.tutaMailAddress, passphrase: secret.tutaPassphrase };
}

export function tutaStoredFromVault(secret: SecretBlob | undefined): TutaAccountState | undefined {
  const secrets = tutaSecretsFromVaultSecret(secret);
  return secrets ? { mailAddress: secrets.mailAddress, passphraseInKeychain: true } : undefined;
}
