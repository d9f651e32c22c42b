import { describe, expect, it } from "vitest";

import { argumentParts } from "./qwebchannelTransport";

describe("argumentParts", () => {
  it.each([
    { text: "", size: 4, parts: [""] },
    { text: "abcd", size: 4, parts: ["abcd"] },
    { text: "abcde", size: 4, parts: ["abcd", "e"] },
    { text: "abcdefghi", size: 4, parts: ["abcd", "efgh", "i"] },
    // A pair that would be cut moves whole into the next part.
    { text: "abc😀d", size: 4, parts: ["abc", "😀d"] },
    { text: "ab😀cd", size: 4, parts: ["ab😀", "cd"] },
    { text: "😀😀😀", size: 3, parts: ["😀", "😀", "😀"] },
  ])("cuts $text at $size into $parts", ({ text, size, parts }) => {
    expect(argumentParts(text, size)).toEqual(parts);
  });

  it("keeps every character of a long text, in order, in parts of at most the size", () => {
    const text = `{"t":"${"é😀x".repeat(300_000)}"}`;
    const parts = argumentParts(text);
    expect(parts.length).toBeGreaterThan(1);
    expect(parts.every((part) => part.length <= 512 * 1024)).toBe(true);
    expect(parts.join("")).toBe(text);
    expect(parts.every((part) => !/[\ud800-\udbff]$/.test(part))).toBe(true);
  });
});
