import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { FakeBackend } from "../../testing/fakeBackend";
import { api } from "./api";
import { getDeviceId, registerDeviceIdProvider } from "./deviceId";
import { DEVICE_ID_KEY, createDeviceIdProvider } from "./deviceIdProvider";
import { detectDeviceLabel, detectLinuxLabel } from "./deviceLabel";

const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** A local storage that counts its reads. */
function countingStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  const storage = {
    reads: 0,
    getItem(key: string) {
      storage.reads += 1;
      return values.get(key) ?? null;
    },
    setItem(key: string, value: string) {
      values.set(key, value);
    },
    removeItem(key: string) {
      values.delete(key);
    },
  };
  return storage;
}

describe("the device id provider", () => {
  let backend: FakeBackend;
  beforeAll(async () => {
    backend = await new FakeBackend().start();
  });
  afterAll(() => backend.stop());
  beforeEach(() => {
    backend.received.length = 0;
  });

  it("stamps one stored v4 UUID on every request, reading storage once for concurrent callers", async () => {
    const storage = countingStorage();
    registerDeviceIdProvider(createDeviceIdProvider(storage));
    const [first, second] = await Promise.all([getDeviceId(), getDeviceId()]);
    expect(first).toMatch(V4);
    expect(second).toBe(first);
    expect(storage.reads).toBe(1);
    expect(storage.getItem(DEVICE_ID_KEY)).toBe(first);

    await Promise.all([
      api({ method: "GET", path: "/api/auth/session", base: backend.base }),
      api({ method: "POST", path: "/api/devices/register", base: backend.base, body: {} }),
    ]);
    expect(backend.received.map((request) => request.headers["x-corvanta-device-id"])).toEqual([
      first,
      first,
    ]);
  });

  it("keeps a stored id across runs, and a deleted one makes a new device", async () => {
    const storage = countingStorage({ [DEVICE_ID_KEY]: "kept-id" });
    expect(await createDeviceIdProvider(storage)()).toBe("kept-id");
    storage.removeItem(DEVICE_ID_KEY);
    const fresh = await createDeviceIdProvider(storage)();
    expect(fresh).toMatch(V4);
    expect(await createDeviceIdProvider(storage)()).toBe(fresh);
  });

  it("falls back to a time-and-random id without a random UUID function", async () => {
    const storage = countingStorage();
    const id = await createDeviceIdProvider(storage, {})();
    expect(id).toMatch(/^web-\d{13}-[0-9a-z]+$/);
    expect(storage.getItem(DEVICE_ID_KEY)).toBe(id);
  });
});

const AGENTS = {
  mac: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 Safari/605.1.15",
  windows:
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0 Safari/537.36",
  ipad: "Mozilla/5.0 (iPad; CPU OS 17_0) AppleWebKit/605.1.15 Mobile/15E148",
  iphone: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) AppleWebKit/605.1.15 Mobile/15E148",
  android: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/126.0 Mobile Safari/537.36",
  linux: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0 Safari/537.36",
};

describe("detectDeviceLabel", () => {
  it.each<[string, string | undefined, string, string]>([
    ["macos", AGENTS.windows, "Mac", "macos"],
    ["ios", undefined, "iPhone", "ios"],
    ["android", undefined, "Android", "android"],
    ["windows", AGENTS.linux, "Windows PC", "windows"],
    ["web", AGENTS.mac, "Browser on Mac", "web"],
    ["web", AGENTS.windows, "Browser on Windows", "web"],
    ["web", AGENTS.ipad, "Browser on iPad", "web"],
    ["web", AGENTS.iphone, "Browser on iPhone", "web"],
    // Android's agent also says "Linux": the earlier row wins.
    ["web", AGENTS.android, "Browser on Android", "web"],
    ["web", AGENTS.linux, "Browser on Linux", "web"],
    ["web", "curl/8.0", "Browser", "web"],
    ["web", undefined, "Browser", "web"],
    ["tvos", AGENTS.linux, "Device", "web"],
  ])("%s with %s → %s", (runtime, agent, label, platform) => {
    expect(detectDeviceLabel(runtime, agent)).toEqual({ label, platform });
  });

  it("a Linux shell has its fixed label", () => {
    expect(detectLinuxLabel()).toEqual({ label: "Linux Desktop", platform: "linux" });
  });
});
