import { describe, expect, it } from "vitest";

import { base64ByteLength, base64ToBytes, bytesToBase64, decodeBase64, decodeBase64Into } from "./base64";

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

  it.each([0, 1, 2, 3, 4, 5, 100_003])("reads back %i bytes it wrote", (size) => {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 131 + 7) % 256);
    expect(Buffer.from(base64ToBytes(bytesToBase64(bytes))).equals(Buffer.from(bytes))).toBe(true);
  });

  it.each([
    ["QUJD\r\nREVG", [65, 66, 67, 68, 69, 70]],
    [" QUI= ", [65, 66]],
    ["QQ", [65]],
    ["+/8=", [251, 255]],
  ])("reads %j as atob does", (text, bytes) => {
    expect([...base64ToBytes(text)]).toEqual(bytes);
  });

  it.each(["QU=D", "QUJ!", "QUJ\u00e9", "Q===", "QUJDR"])("refuses %j", (text) => {
    expect(() => base64ToBytes(text)).toThrow();
  });
});

describe("decodeBase64", () => {
  // The decoder must read exactly what the platform's own atob reads.
  const atobBytes = (text: string): number[] | null => {
    try {
      return [...atob(text)].map((char) => char.charCodeAt(0));
    } catch {
      return null;
    }
  };

  it.each([
    "",
    "QQ",
    "QQ=",
    "QQ==",
    "QUI",
    "QUI=",
    "QUJD",
    "QUJDRA",
    "QUJD==",
    "Q",
    "QUJDR",
    "Q===",
    "QU=D",
    "QUI==",
    "=",
    "==",
    " Q Q = = ",
    "QUJD\r\nREVG\r\n",
    "QUJD\tRE\fVG",
    "QUJD\vREVG",
    "QUJD\u00a0REVG",
    "QUJ!",
    "QUJ\u00e9",
    "QUJ\u0100",
    "-_8=",
    "+/8=",
    "QR==",
  ])("reads %j as atob does", (text) => {
    const bytes = decodeBase64(text);
    expect(bytes === null ? null : [...bytes]).toEqual(atobBytes(text));
  });

  it("reads a mail part's folded base64 of every length as atob does", () => {
    for (let size = 0; size < 200; size++) {
      const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 151 + size) % 256);
      const folded = bytesToBase64(bytes).replace(/.{76}/g, "$&\r\n");
      expect([...(decodeBase64(folded) ?? [])]).toEqual([...bytes]);
      expect(decodeBase64(folded)?.length).toBe(size);
    }
  });

  it.each([
    // text, target size, offset, answer, target after
    ["QUJD", 5, 1, 4, [0, 65, 66, 67, 0]],
    ["QUI=", 4, 2, 4, [0, 0, 65, 66]],
    ["QUJDRA==", 3, 1, 5, [0, 65, 66]],
    ["QUJ!", 3, 0, null, null],
  ])("decodes %j into a target of %i bytes at %i", (text, size, offset, answer, after) => {
    const target = new Uint8Array(size);
    expect(decodeBase64Into(text, target, offset)).toBe(answer);
    if (after) expect([...target]).toEqual(after);
  });
});
