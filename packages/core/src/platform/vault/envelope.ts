import { base64ToBytes, bytesToBase64 } from "../../utils/base64";
import type { CryptoPlatform } from "./cryptoPlatform";
import { VaultCryptoError } from "./vaultCryptoError";

// Layout: version (1) | nonce (12) | AES-256-GCM ciphertext (n) | tag (16), base64 with padding.
export const ENVELOPE_VERSION = 0x01;
export const NONCE_LENGTH = 12;
export const TAG_LENGTH = 16;
export const MIN_ENVELOPE_LENGTH = 1 + NONCE_LENGTH + TAG_LENGTH;

const message = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** Seals `plaintext` under `key` with a fresh nonce. */
export async function sealEnvelope(
  platform: CryptoPlatform,
  key: Uint8Array,
  plaintext: Uint8Array,
): Promise<string> {
  return bytesToBase64(await sealEnvelopeBytes(platform, key, plaintext));
}

/** The same envelope before its base64. */
export async function sealEnvelopeBytes(
  platform: CryptoPlatform,
  key: Uint8Array,
  plaintext: Uint8Array,
): Promise<Uint8Array> {
  const nonce = platform.getRandomBytes(NONCE_LENGTH);
  const { ciphertext, tag } = await platform.aesGcmEncrypt(key, nonce, plaintext);
  const bytes = new Uint8Array(1 + NONCE_LENGTH + ciphertext.length + TAG_LENGTH);
  bytes[0] = ENVELOPE_VERSION;
  bytes.set(nonce, 1);
  bytes.set(ciphertext, 1 + NONCE_LENGTH);
  bytes.set(tag, 1 + NONCE_LENGTH + ciphertext.length);
  return bytes;
}

/**
 * Opens an envelope. A wrong key and tampered bytes fail alike
 * ("decrypt-failed"), so a caller learns nothing about which check failed.
 */
export async function openEnvelope(
  platform: CryptoPlatform,
  key: Uint8Array,
  text: string,
): Promise<Uint8Array> {
  let bytes: Uint8Array;
  try {
    bytes = base64ToBytes(text);
  } catch (error) {
    throw new VaultCryptoError("bad-format", `decryptFromBlob: not valid base64 (${message(error)})`);
  }
  if (bytes.length < MIN_ENVELOPE_LENGTH) {
    throw new VaultCryptoError(
      "bad-format",
      `decryptFromBlob: blob shorter than minimum (${bytes.length} < ${MIN_ENVELOPE_LENGTH})`,
    );
  }
  const version = bytes[0] as number;
  if (version !== ENVELOPE_VERSION) {
    throw new VaultCryptoError(
      "unknown-version",
      `decryptFromBlob: unsupported format version 0x${version.toString(16)}`,
    );
  }
  const nonce = bytes.subarray(1, 1 + NONCE_LENGTH);
  const ciphertext = bytes.subarray(1 + NONCE_LENGTH, bytes.length - TAG_LENGTH);
  const tag = bytes.subarray(bytes.length - TAG_LENGTH);
  try {
    return await platform.aesGcmDecrypt(key, nonce, ciphertext, tag);
  } catch (error) {
    throw new VaultCryptoError("decrypt-failed", `decryptFromBlob: ${message(error)}`);
  }
}
