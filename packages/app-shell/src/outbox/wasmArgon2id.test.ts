import { describe, expect, it } from "vitest";

import { deriveWrappingKey } from "@corvanta/core/features/secureSend/secureSendCrypto";

import { wasmArgon2id } from "./wasmArgon2id";

const bytes = (length: number, seed: number) =>
  Uint8Array.from({ length }, (_, n) => (n * 131 + seed * 17 + 1) & 255);
const hex = (value: Uint8Array) => Buffer.from(value).toString("hex");

// Messages sealed on the worker are opened by the viewer with the script
// derivation: both must give the same key for every password and salt.
describe("the WebAssembly Argon2id", () => {
  it.each([
    ["an ASCII password, a vault-sized salt", "Correct-Horse-Battery-9", bytes(32, 1)],
    ["an empty password", "", bytes(32, 2)],
    ["a password outside ASCII", "pässwörd-ü€-密码-🔒", bytes(32, 3)],
    ["a password longer than a hash block", "x".repeat(70) + "Y9".repeat(40), bytes(32, 4)],
    ["a short salt of zeros", "Correct-Horse-Battery-9", new Uint8Array(16)],
  ])(
    "derives the script's key for %s",
    async (_case, password, salt) => {
      const fragment = bytes(16, salt[0] ?? 0);
      const [compiled, script] = await Promise.all([
        deriveWrappingKey(password, salt, fragment, { argon2id: wasmArgon2id }),
        deriveWrappingKey(password, salt, fragment),
      ]);
      expect(hex(compiled)).toBe(hex(script));
    },
    60_000,
  );

  it("differs with one bit of the salt", async () => {
    const salt = bytes(32, 5);
    const flipped = salt.slice();
    flipped[31] = (flipped[31] ?? 0) ^ 1;
    const secret = new TextEncoder().encode("Correct-Horse-Battery-9");
    expect(hex(await wasmArgon2id(secret, flipped))).not.toBe(hex(await wasmArgon2id(secret, salt)));
  });
});
