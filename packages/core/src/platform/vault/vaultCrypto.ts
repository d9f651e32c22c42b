import { captureMessage } from "../../observability/telemetry";
import { utf8Decode, utf8Encode } from "../../utils/utf8";
import type { CryptoPlatform } from "./cryptoPlatform";
import { openEnvelope, sealEnvelope } from "./envelope";
import type { SecretBlob } from "./secretBlob";
import { VaultCryptoError } from "./vaultCryptoError";

export const KEY_LENGTH = 32;
export const KEK_SALT_LENGTH = 32;
export const DEFAULT_PBKDF2_ITERATIONS = 10_000;

type UnlockListener = () => void;

// The one place that holds the unlocked vault key (VEK) in memory.
let platform: CryptoPlatform | null = null;
let vek: Uint8Array | null = null;
// `var`, created on first use: a listener may subscribe through an import
// cycle before this module's own statements have run.
// eslint-disable-next-line no-var
var unlockListeners: UnlockListener[] | undefined;

/** Binds the primitives; a later call replaces the binding. */
export function initVaultCrypto(next: CryptoPlatform): void {
  platform = next;
}

function bound(): CryptoPlatform {
  if (!platform) {
    throw new VaultCryptoError(
      "not-initialized",
      "vaultCrypto: initVaultCrypto(platform) must be called before use",
    );
  }
  return platform;
}

function loadedVek(operation: string): Uint8Array {
  if (!vek)
    throw new VaultCryptoError("vault-locked", `${operation}: no VEK loaded — unlock the vault first`);
  // A copy, so locking the vault mid-operation cannot change the key under it.
  return Uint8Array.from(vek);
}

function requireKey(operation: string, key: Uint8Array): Uint8Array {
  if (key.length !== KEY_LENGTH) {
    throw new VaultCryptoError("bad-format", `${operation}: key length ${key.length} != ${KEY_LENGTH}`);
  }
  return key;
}

export const generateVek = (): Uint8Array => bound().getRandomBytes(KEY_LENGTH);

export const generateKekSalt = (): Uint8Array => bound().getRandomBytes(KEK_SALT_LENGTH);

/** PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes. */
export async function deriveKek(
  password: string,
  salt: Uint8Array,
  iterations?: number,
): Promise<Uint8Array> {
  const primitives = bound();
  const count = iterations ?? primitives.pbkdf2Iterations ?? DEFAULT_PBKDF2_ITERATIONS;
  return primitives.pbkdf2Sha256(utf8Encode(password), salt, count, KEY_LENGTH);
}

export async function wrapVek(key: Uint8Array, kek: Uint8Array): Promise<string> {
  const primitives = bound();
  return sealEnvelope(primitives, requireKey("wrapVek", kek), requireKey("wrapVek", key));
}

export async function unwrapVek(wrapped: string, kek: Uint8Array): Promise<Uint8Array> {
  const primitives = bound();
  return openEnvelope(primitives, requireKey("unwrapVek", kek), wrapped);
}

export async function encryptWithKey(key: Uint8Array, plaintext: Uint8Array): Promise<string> {
  const primitives = bound();
  return sealEnvelope(primitives, requireKey("encryptWithKey", key), plaintext);
}

export async function decryptWithKey(key: Uint8Array, envelope: string): Promise<Uint8Array> {
  const primitives = bound();
  return openEnvelope(primitives, requireKey("decryptWithKey", key), envelope);
}

export async function encryptSecretBlob(blob: SecretBlob): Promise<string> {
  const primitives = bound();
  return sealEnvelope(primitives, loadedVek("encryptSecretBlob"), utf8Encode(JSON.stringify(blob)));
}

/** Under an explicit key: a key being minted never meets a concurrent encryption under the loaded one. */
export async function encryptSecretBlobWithKey(key: Uint8Array, blob: SecretBlob): Promise<string> {
  const primitives = bound();
  return sealEnvelope(
    primitives,
    requireKey("encryptSecretBlobWithKey", key),
    utf8Encode(JSON.stringify(blob)),
  );
}

export async function decryptSecretBlob(envelope: string): Promise<SecretBlob> {
  const primitives = bound();
  const text = utf8Decode(await openEnvelope(primitives, loadedVek("decryptSecretBlob"), envelope));
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    // Not the parser's message: it quotes the decrypted text, which is a secret.
    const kind = error instanceof Error ? error.name : "error";
    throw new VaultCryptoError(
      "bad-format",
      `decryptSecretBlob: payload was not valid JSON: ${kind} in ${text.length} characters`,
    );
  }
  // A number or null here would surface later as a crash in whoever reads its fields.
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    throw new VaultCryptoError("bad-format", "decryptSecretBlob: payload was not a JSON object");
  }
  if (Object.keys(parsed).length === 0) {
    // Usually a key mismatch, but an empty record can be legitimate (Proton).
    console.warn("[vaultCrypto] decryptSecretBlob: blob decrypted to an empty object");
    captureMessage("vault.decrypt.empty-blob", "warning");
  }
  return parsed as SecretBlob;
}

export async function encryptStringWithVek(text: string): Promise<string> {
  const primitives = bound();
  return sealEnvelope(primitives, loadedVek("encryptStringWithVek"), utf8Encode(text));
}

export async function decryptStringWithVek(envelope: string): Promise<string> {
  const primitives = bound();
  return utf8Decode(await openEnvelope(primitives, loadedVek("decryptStringWithVek"), envelope));
}

/** Derives the KEK, unwraps the VEK and installs it; the KEK is zeroed whatever happens. */
export async function unlockVaultWithPassword(
  password: string,
  wrapped: string,
  salt: Uint8Array,
  iterations?: number,
): Promise<void> {
  const kek = await deriveKek(password, salt, iterations);
  try {
    setUnlockedVek(await unwrapVek(wrapped, kek));
  } finally {
    kek.fill(0);
  }
}

export async function unlockVaultFromWrapped(wrapped: string, kek: Uint8Array): Promise<void> {
  setUnlockedVek(await unwrapVek(wrapped, kek));
}

/** Installs the VEK; the first install after a locked state tells the unlock listeners. */
export function setUnlockedVek(key: Uint8Array): void {
  if (key.length !== KEY_LENGTH) {
    throw new VaultCryptoError(
      "bad-format",
      `setUnlockedVek: expected ${KEY_LENGTH} bytes, got ${key.length}`,
    );
  }
  const wasLocked = vek === null;
  // A copy: the caller may zero or reuse its own bytes.
  vek = Uint8Array.from(key);
  if (!wasLocked) return;
  for (const listener of [...(unlockListeners ?? [])]) {
    try {
      listener();
    } catch (error) {
      console.warn("[vaultCrypto] unlock listener threw:", error);
    }
  }
}

export const getUnlockedVek = (): Uint8Array | null => (vek ? Uint8Array.from(vek) : null);

export const isVaultUnlocked = (): boolean => vek !== null;

export function lockVault(): void {
  vek?.fill(0);
  vek = null;
}

export function subscribeVaultUnlocked(listener: UnlockListener): () => void {
  unlockListeners ??= [];
  unlockListeners.push(listener);
  return () => {
    unlockListeners = (unlockListeners ?? []).filter((entry) => entry !== listener);
  };
}
