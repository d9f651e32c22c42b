import { registerDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import { registerSessionTokenService } from "@corvanta/core/platform/backend/sessionToken";
import { registerSessionControl } from "@corvanta/core/platform/backend/sessionControl";
import { FakeBackend } from "@corvanta/core/testing/fakeBackend";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { SyncBeacon } from "./syncBeacon";

let backend: FakeBackend;
let token: string | null;
const signOuts: string[] = [];

beforeAll(async () => {
  backend = await new FakeBackend().start();
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  registerDeviceIdProvider(async () => "device-1");
  registerSessionControl({
    authStatus: () => "signed-in",
    signOut: ({ reason }) => void signOuts.push(reason),
    hydrate: () => undefined,
  });
  registerSessionTokenService({
    loadSessionToken: async () => token,
    saveSessionToken: async () => undefined,
    clearSessionToken: async () => undefined,
  });
});

afterAll(async () => {
  vi.unstubAllEnvs();
  await backend.stop();
});

beforeEach(() => {
  backend.received.length = 0;
  token = "session-token";
});

describe("the sync beacon", () => {
  it("pings once per account in five minutes, with the session bearer and no mail", async () => {
    const clock = new ManualClock();
    const beacon = new SyncBeacon(clock);
    await Promise.all([beacon.ping("acc/1"), beacon.ping("acc/1")]);
    clock.advance(299_999);
    await beacon.ping("acc/1");
    expect(backend.received).toHaveLength(1);
    const [ping] = backend.received;
    expect(ping).toMatchObject({ method: "POST", url: "/api/accounts/acc%2F1/sync-ping", text: "" });
    expect(ping?.headers.authorization).toBe("Bearer session-token");
    clock.advance(1);
    await beacon.ping("acc/1");
    expect(backend.received).toHaveLength(2);
    expect(signOuts).toEqual([]);
  });

  it("sends nothing signed out, and pings as soon as a session exists", async () => {
    const beacon = new SyncBeacon(new ManualClock());
    token = null;
    await beacon.ping("a");
    expect(backend.received).toHaveLength(0);
    token = "later";
    await beacon.ping("a");
    expect(backend.received.map((r) => r.headers.authorization)).toEqual(["Bearer later"]);
  });

  it("swallows a failing backend and keeps the slot", async () => {
    backend.route = () => ({ drop: true });
    const beacon = new SyncBeacon(new ManualClock());
    await expect(beacon.ping("a")).resolves.toBeUndefined();
    await beacon.ping("a");
    expect(backend.received).toHaveLength(1);
    backend.route = () => ({ status: 200, body: {} });
  });
});
