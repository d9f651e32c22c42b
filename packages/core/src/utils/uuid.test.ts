import { describe, expect, it } from "vitest";

import { randomUuid } from "./uuid";

const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("randomUuid", () => {
  it("uses the runtime's generator when there is one", () => {
    expect(randomUuid({ randomUUID: () => "from-runtime" })).toBe("from-runtime");
  });

  it.each([
    ["all zero bits", 0x00],
    ["all one bits", 0xff],
  ])("builds a version-4 UUID from random bytes with %s", (_case, fill) => {
    const id = randomUuid({ getRandomValues: (bytes) => bytes.fill(fill) });
    expect(id).toMatch(V4);
  });

  it("fails without a cryptographic random source", () => {
    expect(() => randomUuid({})).toThrow("randomUuid: no CSPRNG available on this runtime");
  });
});
