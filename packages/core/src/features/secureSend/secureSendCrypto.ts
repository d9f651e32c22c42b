import { argon2idAsync } from "@noble/hashes/argon2.js";
import { hkdf } from "@noble/hashes/hkdf.js";
import { sha256 } from "@noble/hashes/sha2.js";

import type { CryptoPlatform } from "../../platform/vault/cryptoPlatform";
import { openEnvelope, sealEnvelopeBytes } from "../../platform/vault/envelope";
import { KEK_SALT_LENGTH, KEY_LENGTH } from "../../platform/vault/vaultCrypto";
import { base64ToBytes, bytesToBase64 } from "../../utils/base64";
import { utf8Decode, utf8Encode } from "../../utils/utf8";
import { encodeUploadJson, type SealedUploadParts } from "./uploadJson";

/** The JSON body of an upload: only ciphertext, the salt and the hint. */
export interface SecureSendUpload {
  salt: string;
  wrappedCek: string;
  bodyBlob: string;
  hint: string;
  attachments: { size: number; metaBlob?: string; blob: string; name?: string; mime?: string }[];
  expiresAt: number;
}

export interface SecureAttachment {
  name: string;
  mime: string;
  bytes: Uint8Array;
}

export const SECURE_SEND_ARGON2 = { t: 2, m: 19_456, p: 1, dkLen: 32 } as const;
export const SECURE_SEND_HKDF_INFO = "corvanta-secure-send-v1";
const FRAGMENT_SECRET_LENGTH = 16;
// The derivation gives the script thread back this often.
const ARGON2_YIELD_MS = 10;

export function bytesToBase64Url(bytes: Uint8Array): string {
  return bytesToBase64(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export function base64UrlToBytes(text: string): Uint8Array {
  const standard = text.replace(/-/g, "+").replace(/_/g, "/");
  return base64ToBytes(standard + "=".repeat((4 - (standard.length % 4)) % 4));
}

/** Argon2id with the system's parameters over a UTF-8 password and a salt. */
export type Argon2idDerivation = (password: Uint8Array, salt: Uint8Array) => Promise<Uint8Array>;

/** Argon2id in script, handing the thread back every few milliseconds so a window keeps painting. */
export const scriptArgon2id: Argon2idDerivation = (password, salt) =>
  argon2idAsync(password, salt, { ...SECURE_SEND_ARGON2, asyncTick: ARGON2_YIELD_MS });

/** How a sealing derives its key. */
export interface SealingOptions {
  /**
   * The Argon2id step; by default in script. The sealing worker, which the
   * window's policy against compiled code does not bind, runs a WebAssembly
   * one several times faster.
   */
  argon2id?: Argon2idDerivation;
}

/** Argon2id over the password, then HKDF-SHA256 over that key and the link's secret. */
export async function deriveWrappingKey(
  password: string,
  salt: Uint8Array,
  fragmentSecret: Uint8Array,
  options: SealingOptions = {},
): Promise<Uint8Array> {
  const kek = await (options.argon2id ?? scriptArgon2id)(utf8Encode(password), salt);
  const material = new Uint8Array(kek.length + fragmentSecret.length);
  material.set(kek);
  material.set(fragmentSecret, kek.length);
  return hkdf(sha256, material, new Uint8Array(), utf8Encode(SECURE_SEND_HKDF_INFO), KEY_LENGTH);
}

export interface EncryptSecureMessageInput {
  bodyHtml: string;
  attachments: readonly SecureAttachment[];
  password: string;
  hint: string;
  expiresAt: number;
}

export interface SealedSecureMessage {
  upload: SecureSendUpload;
  fragmentSecretB64: string;
}

/**
 * A sealed message as a sealer hands it over: the upload, or (from another
 * thread) its JSON already encoded as UTF-8, so that the megabytes of
 * ciphertext cross as one transferred buffer and are never parsed again.
 */
export interface SealedForUpload {
  upload: SecureSendUpload | Uint8Array;
  fragmentSecretB64: string;
}

/** Seals a message: `encryptSecureMessage` here, or the same run on another thread. */
export type SecureSealer = (input: EncryptSecureMessageInput) => Promise<SealedForUpload>;

/** The sealed parts and the link's secret. */
async function sealParts(
  platform: CryptoPlatform,
  input: EncryptSecureMessageInput,
  options: SealingOptions,
): Promise<{ parts: SealedUploadParts; fragmentSecretB64: string }> {
  const contentKey = platform.getRandomBytes(KEY_LENGTH);
  const fragmentSecret = platform.getRandomBytes(FRAGMENT_SECRET_LENGTH);
  const salt = platform.getRandomBytes(KEK_SALT_LENGTH);
  const wrappingKey = await deriveWrappingKey(input.password, salt, fragmentSecret, options);
  const attachments: SealedUploadParts["attachments"] = [];
  for (const attachment of input.attachments) {
    attachments.push({
      size: attachment.bytes.length,
      metaBlob: await sealEnvelopeBytes(
        platform,
        contentKey,
        utf8Encode(JSON.stringify({ name: attachment.name, mime: attachment.mime })),
      ),
      blob: await sealEnvelopeBytes(platform, contentKey, attachment.bytes),
    });
  }
  const wrappedCek = await sealEnvelopeBytes(platform, wrappingKey, contentKey);
  const bodyBlob = await sealEnvelopeBytes(platform, contentKey, utf8Encode(input.bodyHtml));
  return {
    parts: { salt, wrappedCek, bodyBlob, hint: input.hint, attachments, expiresAt: input.expiresAt },
    fragmentSecretB64: bytesToBase64Url(fragmentSecret),
  };
}

/** Seals the body and attachments under a fresh content key; the fragment secret never leaves in the upload. */
export async function encryptSecureMessage(
  platform: CryptoPlatform,
  input: EncryptSecureMessageInput,
  options: SealingOptions = {},
): Promise<SealedSecureMessage> {
  const { parts, fragmentSecretB64 } = await sealParts(platform, input, options);
  return {
    upload: {
      salt: bytesToBase64(parts.salt),
      wrappedCek: bytesToBase64(parts.wrappedCek),
      bodyBlob: bytesToBase64(parts.bodyBlob),
      hint: parts.hint,
      attachments: parts.attachments.map((attachment) => ({
        size: attachment.size,
        metaBlob: bytesToBase64(attachment.metaBlob),
        blob: bytesToBase64(attachment.blob),
      })),
      expiresAt: parts.expiresAt,
    },
    fragmentSecretB64,
  };
}

/** The same sealing with the upload as its UTF-8 JSON, as another thread hands it over. */
export async function encryptSecureMessageAsJson(
  platform: CryptoPlatform,
  input: EncryptSecureMessageInput,
  options: SealingOptions = {},
): Promise<{ uploadJson: Uint8Array; fragmentSecretB64: string }> {
  const { parts, fragmentSecretB64 } = await sealParts(platform, input, options);
  return { uploadJson: encodeUploadJson(parts), fragmentSecretB64 };
}

/** The content key; a wrong password or fragment fails the envelope's tag check here. */
export async function unwrapContentKey(
  platform: CryptoPlatform,
  upload: Pick<SecureSendUpload, "salt" | "wrappedCek">,
  password: string,
  fragmentSecretB64: string,
): Promise<Uint8Array> {
  const wrappingKey = await deriveWrappingKey(
    password,
    base64ToBytes(upload.salt),
    base64UrlToBytes(fragmentSecretB64),
  );
  return openEnvelope(platform, wrappingKey, upload.wrappedCek);
}

export async function decryptSecureBody(
  platform: CryptoPlatform,
  contentKey: Uint8Array,
  bodyBlob: string,
): Promise<string> {
  return utf8Decode(await openEnvelope(platform, contentKey, bodyBlob));
}

export function decryptSecureAttachment(
  platform: CryptoPlatform,
  contentKey: Uint8Array,
  blob: string,
): Promise<Uint8Array> {
  return openEnvelope(platform, contentKey, blob);
}

/** Name and type; older messages carry them in the clear (defaults "" and "application/octet-stream"). */
export async function decryptSecureAttachmentMeta(
  platform: CryptoPlatform,
  contentKey: Uint8Array,
  attachment: SecureSendUpload["attachments"][number],
): Promise<{ name: string; mime: string }> {
  if (!attachment.metaBlob)
    return { name: attachment.name ?? "", mime: attachment.mime ?? "application/octet-stream" };
  const meta = JSON.parse(utf8Decode(await openEnvelope(platform, contentKey, attachment.metaBlob))) as {
    name?: unknown;
    mime?: unknown;
  };
  return {
    name: typeof meta.name === "string" ? meta.name : "",
    mime: typeof meta.mime === "string" ? meta.mime : "application/octet-stream",
  };
}

/** The viewer's side: the body and every attachment back. */
export async function decryptSecureMessage(
  platform: CryptoPlatform,
  upload: SecureSendUpload,
  password: string,
  fragmentSecretB64: string,
): Promise<{ bodyHtml: string; attachments: SecureAttachment[] }> {
  const contentKey = await unwrapContentKey(platform, upload, password, fragmentSecretB64);
  const attachments: SecureAttachment[] = [];
  for (const attachment of upload.attachments) {
    const meta = await decryptSecureAttachmentMeta(platform, contentKey, attachment);
    attachments.push({
      ...meta,
      bytes: await decryptSecureAttachment(platform, contentKey, attachment.blob),
    });
  }
  return { bodyHtml: await decryptSecureBody(platform, contentKey, upload.bodyBlob), attachments };
}
