import { describe, expect, it } from "vitest";

import { EMPTY_BLOB_SHA } from "./emptyBlob";
import { sha1Hex, sha256Hex } from "./hashHex";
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

  it("sha1Hex", () => {
    expect(sha1Hex(utf8Encode("hello"))).toBe("aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d");
  });
});
