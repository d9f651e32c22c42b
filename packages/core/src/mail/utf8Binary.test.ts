import { describe, expect, it } from "vitest";

import { toUtf8BinaryString } from "./utf8Binary";

describe("toUtf8BinaryString", () => {
  it.each([
    ["ASCII", "a1", "a1"],
    ["two-byte", "é", "\u00c3\u00a9"],
    ["three-byte", "Ċ€", "\u00c4\u008a\u00e2\u0082\u00ac"],
    ["astral", "😀", "\u00f0\u009f\u0098\u0080"],
  ])("encodes %s text as its UTF-8 bytes", (_kind, text, binary) => {
    expect(toUtf8BinaryString(text)).toBe(binary);
  });

  it("handles texts larger than one call's argument limit", () => {
    const text = "é".repeat(50_000);
    const binary = toUtf8BinaryString(text);
    expect(binary.length).toBe(100_000);
    expect(binary.slice(-2)).toBe("\u00c3\u00a9");
  });
});
