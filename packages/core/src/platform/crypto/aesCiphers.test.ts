import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.doUnmock("@noble/ciphers/aes.js");
  vi.resetModules();
});

describe("the AES ciphers loaded on first use", () => {
  it("load once for every caller", async () => {
    const { loadAesCiphers } = await import("./aesCiphers");
    const [first, second] = await Promise.all([loadAesCiphers(), loadAesCiphers()]);
    expect(first).toBe(second);
    expect(typeof first.gcm).toBe("function");
  });

  it("try again after a failed load instead of failing every later call", async () => {
    vi.doMock("@noble/ciphers/aes.js", () => {
      throw new Error("chunk failed to load");
    });
    const { loadAesCiphers } = await import("./aesCiphers");
    await expect(loadAesCiphers()).rejects.toThrow();
    vi.doUnmock("@noble/ciphers/aes.js");
    vi.resetModules();
    await expect(loadAesCiphers()).resolves.toHaveProperty("gcm");
  });
});
