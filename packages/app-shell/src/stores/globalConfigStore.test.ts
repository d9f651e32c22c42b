import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetAllBreakers } from "@corvanta/core/platform/backend/breaker";
import { FakeBackend } from "@corvanta/core/testing/fakeBackend";
import { ManualClock } from "@corvanta/core/testing/manualClock";

import { DEFAULT_GLOBAL_CONFIG, parseGlobalConfig } from "./globalConfig/parseGlobalConfig";
import { createGlobalConfigStore } from "./globalConfigStore";

let backend: FakeBackend;

beforeAll(async () => {
  backend = await new FakeBackend().start();
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
});
afterAll(async () => {
  vi.unstubAllEnvs();
  await backend.stop();
});
beforeEach(() => {
  backend.received.length = 0;
  resetAllBreakers();
});

describe("reading the public configuration", () => {
  it.each([
    ["not an object", "maintenance", DEFAULT_GLOBAL_CONFIG],
    ["booleans only", { tutaEnabled: "yes", imapEnabled: 0, googleEnabled: false }, { googleEnabled: false }],
    ["Tuta switched on", { tutaEnabled: true, extra: 1 }, { tutaEnabled: true }],
    [
      "version fields that are texts",
      {
        versionPolicy: { windows: { latestVersion: "1.4.0", minSupportedVersion: 7 }, web: "1.0", linux: {} },
      },
      { versionPolicy: { windows: { latestVersion: "1.4.0" }, linux: {} } },
    ],
    ["a policy that is a list", { versionPolicy: [{ latestVersion: "2" }] }, { versionPolicy: {} }],
  ])("%s", (_name, body, expected) => {
    expect(parseGlobalConfig(body)).toEqual({ ...DEFAULT_GLOBAL_CONFIG, ...expected });
  });
});

describe("the global configuration store", () => {
  it("joins concurrent fetches and holds the answer that came on the fourth try, never reporting an error", async () => {
    const clock = new ManualClock();
    const store = createGlobalConfigStore(clock);
    const errors: (string | null)[] = [];
    store.subscribe((state) => errors.push(state.error));
    let calls = 0;
    backend.route = () => (++calls < 4 ? { status: 503 } : { status: 200, body: { jmapEnabled: false } });

    const started = clock.now();
    const first = store.getState().fetch();
    expect(store.getState().fetch()).toBe(first);
    for (const [index, wait] of [400, 800, 1_200].entries()) {
      await vi.waitFor(() => expect(backend.received).toHaveLength(index + 1));
      await vi.waitFor(() => expect(clock.pendingTimers).toBe(1));
      expect(store.getState()).toMatchObject({ config: null, loading: true, error: null });
      clock.advance(wait - 1);
      expect(backend.received).toHaveLength(index + 1);
      clock.advance(1);
    }
    await first;
    expect(clock.now() - started).toBe(2_400);
    expect(store.getState()).toMatchObject({ loading: false, error: null });
    expect(store.getState().config).toEqual({ ...DEFAULT_GLOBAL_CONFIG, jmapEnabled: false });
    expect(errors.every((error) => error === null)).toBe(true);
    expect(backend.received[0]?.headers).toMatchObject({ "cache-control": "no-cache" });
    expect(backend.received.map((request) => request.url)).toEqual(Array(4).fill("/api/config/public"));
  });

  it("gives up after four failures with the last status, and keeps a good answer through a later failure", async () => {
    const clock = new ManualClock();
    const store = createGlobalConfigStore(clock);
    const answers = { status: 500 };
    backend.route = () => answers;
    const driveRetries = async (fetch: Promise<void>) => {
      for (const wait of [400, 800, 1_200]) {
        await vi.waitFor(() => expect(clock.pendingTimers).toBe(1));
        clock.advance(wait);
      }
      await fetch;
    };

    await driveRetries(store.getState().fetch());
    expect(store.getState()).toMatchObject({
      config: null,
      loading: false,
      error: "GET /api/config/public failed status=500",
    });

    backend.route = () => ({ status: 200, body: { protonEnabled: false } });
    await store.getState().fetch();
    expect(store.getState()).toMatchObject({ error: null, config: { protonEnabled: false } });

    backend.route = () => ({ drop: true });
    await driveRetries(store.getState().fetch());
    expect(store.getState().config?.protonEnabled).toBe(false);
    expect(store.getState().error).toMatch(/.+/);
  });
});
