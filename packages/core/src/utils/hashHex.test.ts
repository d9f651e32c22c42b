import { afterEach, describe, expect, it, vi } from "vitest";

import { installPureSubtle } from "../platform/crypto/installPureSubtle";
import { EMPTY_BLOB_SHA } from "./emptyBlob";
import { sha1Hex, sha256Hex, sha256HexAsync } from "./hashHex";
import { utf8Encode } from "./utf8";

// Expected values from hashlib.
describe("hash hex", () => {
  it.each([
    ["", EMPTY_BLOB_SHA],
    ["abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"],
    ["héllo", "3c48591d8d098a4538f5e013dfcf406e948eac4d3277b10bf614e295d6068179"],
  ])("sha256Hex(%j)", (text, hex) => {
    expect(sha256Hex(utf8Encode(text))).toBe(hex);
  });

  describe("sha256HexAsync", () => {
    afterEach(() => vi.unstubAllGlobals());
    const bytesOf = (size: number) => Uint8Array.from({ length: size }, (_, n) => (n * 7) & 255);

    it.each([0, 3, 64, 1_000_003])("gives the script's digest of %i bytes, natively", async (size) => {
      const bytes = bytesOf(size);
      const digest = vi.spyOn(globalThis.crypto.subtle, "digest");
      expect(await sha256HexAsync(bytes)).toBe(sha256Hex(bytes));
      expect(digest).toHaveBeenCalledOnce();
      digest.mockRestore();
    });

    it.each([
      ["no platform digest", () => vi.stubGlobal("crypto", undefined)],
      [
        "a digest that refuses the bytes",
        () => vi.spyOn(globalThis.crypto.subtle, "digest").mockRejectedValueOnce(new TypeError("no")),
      ],
    ])("with %s, hashes in script", async (_case, arrange) => {
      arrange();
      expect(await sha256HexAsync(utf8Encode("abc"))).toBe(
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
      );
    });

    it("uses the page's own digest where the pure-code facade stands in for it", async () => {
      const native = globalThis.crypto.subtle;
      // Cleared: a case above left its spy on the same method.
      const digest = vi.spyOn(native, "digest").mockClear();
      try {
        expect(installPureSubtle()).toBe(true);
        expect(globalThis.crypto.subtle).not.toBe(native);
        expect(await sha256HexAsync(utf8Encode("abc"))).toBe(
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
        );
        expect(digest).toHaveBeenCalledOnce();
      } finally {
        digest.mockRestore();
        Object.defineProperty(globalThis.crypto, "subtle", { value: native, configurable: true });
        Reflect.deleteProperty(globalThis, Symbol.for("corvanta.pureSubtle.installed"));
      }
    });
  });

  it("sha1Hex", () => {
    expect(sha1Hex(utf8Encode("hello"))).toBe("aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d");
  });
});
