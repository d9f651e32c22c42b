import { describe, expect, it } from "vitest";

import { base64ByteLength, bytesToBase64 } from "./base64";

describe("base64", () => {
  it.each([
    ["", 0],
    ["QQ==", 1],
    ["QUI=", 2],
    ["QUJD", 3],
    ["QUJDRA==", 4],
    ["QUJD\r\nREVG", 6],
    [" QUJD ! ", 3],
  ])("%j decodes to %i bytes", (text, bytes) => {
    expect(base64ByteLength(text)).toBe(bytes);
  });

  it("writes standard base64 that decodes to the same bytes, across slice boundaries", () => {
    const bytes = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 131) % 256);
    const text = bytesToBase64(bytes);
    expect(Buffer.from(text, "base64").equals(Buffer.from(bytes))).toBe(true);
    expect(base64ByteLength(text)).toBe(bytes.length);
    expect(bytesToBase64(new Uint8Array([251, 255]))).toBe("+/8=");
  });
});
