import { quietSlot } from "../serviceRegistry";

/**
 * What the secret storage needs of the vault: whether its key is unlocked,
 * and sealing text under it. The vault registers its implementation; until
 * then the vault counts as locked.
 */
export interface VaultCipher {
  isUnlocked(): boolean;
  /** The base64 envelope of `plain`. */
  encrypt(plain: string): Promise<string>;
  decrypt(envelope: string): Promise<string>;
}

const locked: VaultCipher = {
  isUnlocked: () => false,
  encrypt: () => Promise.reject(new Error("vault locked")),
  decrypt: () => Promise.reject(new Error("vault locked")),
};

const slot = quietSlot<VaultCipher>("registerVaultCipher", locked);

export const registerVaultCipher = (cipher: VaultCipher): void => slot.register(cipher);
export const getVaultCipher = (): VaultCipher => slot.get();
