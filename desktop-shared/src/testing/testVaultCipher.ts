import type { VaultCipher } from "@corvanta/core/platform/secretStorage/vaultCipher";

/** A vault stand-in with a real AES-GCM key and a lock the test turns. */
export class TestVaultCipher implements VaultCipher {
  unlocked = true;
  private readonly key = crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, [
    "encrypt",
    "decrypt",
  ]);

  isUnlocked(): boolean {
    return this.unlocked;
  }

  async encrypt(plain: string): Promise<string> {
    const nonce = crypto.getRandomValues(new Uint8Array(12));
    const sealed = await crypto.subtle.encrypt(
      { name: "AES-GCM", iv: nonce },
      await this.key,
      new TextEncoder().encode(plain),
    );
    return Buffer.concat([nonce, new Uint8Array(sealed)]).toString("base64");
  }

  async decrypt(envelope: string): Promise<string> {
    const bytes = Buffer.from(envelope, "base64");
    const plain = await crypto.subtle.decrypt(
      { name: "AES-GCM", iv: bytes.subarray(0, 12) },
      await this.key,
      bytes.subarray(12),
    );
    return new TextDecoder().decode(plain);
  }
}
