import { installPureSubtle } from "@corvanta/core/platform/crypto/installPureSubtle";
import { registerVaultCipher } from "@corvanta/core/platform/secretStorage/vaultCipher";
import { initVaultCrypto } from "@corvanta/core/platform/vault/vaultCrypto";
import { vaultCryptoCipher } from "@corvanta/core/platform/vault/vaultCryptoCipher";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

let registered = false;

/**
 * The page's cryptography, once: the pure hash and cipher facade before any
 * OpenPGP code loads, then the vault's primitives, and the vault as the
 * cipher of the secret storage's fallback file.
 */
export function registerDesktopCrypto(): void {
  if (registered) return;
  registered = true;
  installPureSubtle();
  initVaultCrypto(createWebCryptoPlatform());
  registerVaultCipher(vaultCryptoCipher);
}
