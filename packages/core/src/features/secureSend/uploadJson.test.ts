import { describe, expect, it } from "vitest";

import type { CryptoPlatform } from "../../platform/vault/cryptoPlatform";
import { createWebCryptoPlatform } from "../../platform/vault/webCryptoPlatform";
import {
  type Argon2idDerivation,
  encryptSecureMessage,
  encryptSecureMessageAsJson,
  type EncryptSecureMessageInput,
} from "./secureSendCrypto";

/** The same random bytes in the same order for every platform made here. */
function seededPlatform(): CryptoPlatform {
  let next = 1;
  return {
    ...createWebCryptoPlatform(),
    getRandomBytes: (length) => Uint8Array.from({ length }, () => (next = (next * 73 + 41) % 251)),
  };
}
// The derivation is not what is compared here; a fixed one keeps the table fast.
const argon2id: Argon2idDerivation = async (password) => new Uint8Array(32).fill(password.length);

const bytes = (length: number) => Uint8Array.from({ length }, (_, n) => (n * 7) & 255);
const base: EncryptSecureMessageInput = {
  bodyHtml: "<p>terms</p>",
  attachments: [],
  password: "Correct-Horse-Battery-9",
  hint: "",
  expiresAt: 1_800_000_000_000,
};

describe("the upload written as JSON bytes", () => {
  it.each<[string, Partial<EncryptSecureMessageInput>]>([
    ["no attachments, no hint", {}],
    [
      "a hint with quotes, a backslash, a line break and text outside ASCII",
      { hint: 'our "street"\\ 5\nü €' },
    ],
    ["a body outside ASCII", { bodyHtml: "<p>Grüße — 你好 🔒</p>" }],
    [
      "several attachments, one empty, names needing escapes",
      {
        attachments: [
          { name: 'a "b".pdf', mime: "application/pdf", bytes: bytes(1000) },
          { name: "empty", mime: "text/plain", bytes: new Uint8Array() },
          { name: "c\\d ü.bin", mime: "application/octet-stream", bytes: bytes(3 * 1024 + 2) },
        ],
      },
    ],
  ])("is what JSON.stringify gives for the upload: %s", async (_case, change) => {
    const input = { ...base, ...change };
    const sealed = await encryptSecureMessage(seededPlatform(), input, { argon2id });
    const written = await encryptSecureMessageAsJson(seededPlatform(), input, { argon2id });
    expect(new TextDecoder().decode(written.uploadJson)).toBe(JSON.stringify(sealed.upload));
    expect(written.fragmentSecretB64).toBe(sealed.fragmentSecretB64);
  });
});
