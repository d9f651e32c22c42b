import { describe, expect, it } from "vitest";

import { getDeviceId, hasDeviceIdProvider, registerDeviceIdProvider } from "./deviceId";

describe("the device id", () => {
  it("fails loudly before a provider is registered", async () => {
    expect(hasDeviceIdProvider()).toBe(false);
    await expect(getDeviceId()).rejects.toThrow(
      "[deviceId] provider not registered — bootstrap must call registerDeviceIdProvider before any API call",
    );
  });

  it("asks the provider once, also for calls made before the first answer", async () => {
    let calls = 0;
    registerDeviceIdProvider(async () => `id-${++calls}`);
    expect(await Promise.all([getDeviceId(), getDeviceId()])).toEqual(["id-1", "id-1"]);
    expect(await getDeviceId()).toBe("id-1");
    expect(calls).toBe(1);
  });

  it("tries again after a failed answer, and forgets the id when a new provider comes", async () => {
    let calls = 0;
    registerDeviceIdProvider(async () => {
      calls += 1;
      if (calls === 1) throw new Error("storage busy");
      return "stable";
    });
    await expect(getDeviceId()).rejects.toThrow("storage busy");
    expect(await getDeviceId()).toBe("stable");
    registerDeviceIdProvider(async () => "replaced");
    expect(await getDeviceId()).toBe("replaced");
  });
});
