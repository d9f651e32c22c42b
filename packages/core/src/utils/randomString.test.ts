import { describe, expect, it } from "vitest";

import { generateRandomString } from "./randomString";

describe("generateRandomString", () => {
  it("answers the asked length from the verifier alphabet", () => {
    const text = generateRandomString(32);
    expect(text).toMatch(/^[A-Za-z0-9._~-]{32}$/);
    expect(generateRandomString(32)).not.toBe(text);
  });

  it("drops bytes past the last whole alphabet, so no character is favoured", () => {
    // 198 and 255 would map to "A" and "9" by a plain modulo.
    let call = 0;
    const source = {
      getRandomValues: (bytes: Uint8Array) => {
        const script = call++ === 0 ? [198, 255, 0, 65, 250] : [67, 1];
        bytes.set(script.slice(0, bytes.length));
        return bytes;
      },
    };
    expect(generateRandomString(3, source)).toBe("A~B");
  });

  it.each([0, 2.5, -1, Number.NaN])("refuses the length %s", (length) => {
    expect(() => generateRandomString(length)).toThrow(
      `generateRandomString: length must be a positive integer (got ${length})`,
    );
  });

  it("refuses a runtime without a cryptographic random source", () => {
    expect(() => generateRandomString(8, {})).toThrow(/no cryptographic random source/);
  });
});
