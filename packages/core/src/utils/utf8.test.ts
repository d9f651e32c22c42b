import { describe, expect, it } from "vitest";

import { utf8Decode, utf8Encode } from "./utf8";

describe("utf8", () => {
  it("round-trips text outside the basic plane", () => {
    expect(utf8Decode(utf8Encode("Grüße 👋"))).toBe("Grüße 👋");
    expect(Array.from(utf8Encode("é"))).toEqual([0xc3, 0xa9]);
  });

  it.each([
    ["a lone continuation byte", [0x61, 0x80, 0x62], "a\ufffdb"],
    ["a truncated sequence", [0xe2, 0x82], "\ufffd"],
    ["an overlong encoding", [0xc0, 0xaf], "\ufffd\ufffd"],
    ["an encoded surrogate", [0xed, 0xa0, 0x80], "\ufffd\ufffd\ufffd"],
  ])("decodes %s to replacement characters without throwing", (_case, bytes, expected) => {
    expect(utf8Decode(new Uint8Array(bytes))).toBe(expected);
  });
});
