import type { VaultCipher } from "../secretStorage/vaultCipher";
import { decryptStringWithVek, encryptStringWithVek, isVaultUnlocked } from "./vaultCrypto";

/** The vault as the secret storage's fallback file sees it. */
export const vaultCryptoCipher: VaultCipher = {
  isUnlocked: isVaultUnlocked,
  encrypt: encryptStringWithVek,
  decrypt: decryptStringWithVek,
};
