import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { FakeBackend } from "../../testing/fakeBackend";
import { BackendAccessTokenError } from "../../utils/authErrors";

import { getBackendApiDeps } from "./backendApiDeps";
import { recordOutcome } from "./breaker";
import { setClientAppVersion } from "./clientIdentity";
import { registerDeviceIdProvider } from "./deviceId";
import { registerSessionControl, type AuthStatus } from "./sessionControl";
import { registerSessionTokenService } from "./sessionToken";

let backend: FakeBackend;
let token: string | null;
let status: AuthStatus;
let hydrations: Array<{ force: boolean }>;
let lines: string[];

beforeAll(async () => {
  backend = await new FakeBackend().start();
  registerDeviceIdProvider(async () => "device-1");
  registerSessionTokenService({
    loadSessionToken: async () => token,
    saveSessionToken: async () => undefined,
    clearSessionToken: async () => undefined,
  });
  registerSessionControl({
    authStatus: () => status,
    signOut: () => undefined,
    hydrate: (options) => void hydrations.push(options),
  });
});

afterAll(async () => {
  await backend.stop();
});

beforeEach(() => {
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  backend.received.length = 0;
  hydrations = [];
  lines = [];
  setLogSink((_level, _namespace, message) => void lines.push(message));
});

afterEach(() => {
  resetLogSink();
  vi.useRealTimers();
  vi.unstubAllEnvs();
});

describe("the access-token helper with a session", () => {
  it("answers the raw response of a GET with the bearer token, no client stamp and no breaker", async () => {
    token = "session-abc";
    setClientAppVersion("1.3.6");
    for (let i = 0; i < 12; i++) recordOutcome("GET:/api/accounts/a1/access-token", "server-error");
    backend.route = () => ({ status: 503, body: { error: "busy" } });

    const response = await getBackendApiDeps().get("/api/accounts/a1/access-token");
    expect(response.status).toBe(503);
    expect(await response.json()).toEqual({ error: "busy" });
    const headers = backend.received[0]?.headers ?? {};
    expect(headers).toMatchObject({ accept: "application/json", authorization: "Bearer session-abc" });
    for (const name of ["x-corvanta-device-id", "x-corvanta-platform", "x-corvanta-version"]) {
      expect(headers).not.toHaveProperty(name);
    }
  });
});

describe("the access-token helper without a session", () => {
  // The once-a-second limit outlives a test, so every test starts an hour after the last.
  let clock = Date.parse("2026-03-01T10:00:00Z");
  beforeEach(() => {
    token = null;
    clock += 3_600_000;
    vi.useFakeTimers({ now: clock });
  });

  async function miss(path: string): Promise<BackendAccessTokenError> {
    const failure = await getBackendApiDeps()
      .get(path)
      .catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(BackendAccessTokenError);
    return failure as BackendAccessTokenError;
  }

  it.each([
    ["/api/accounts/acc%2F%C3%BC/access-token", "acc/ü"],
    ["/api/accounts/plain/access-token", "plain"],
    ["/api/accounts/plain/other", "unknown"],
  ])("fails as signed out for %s, naming account %s, without sending", async (path, accountId) => {
    status = "signed-out";
    const error = await miss(path);
    expect(error).toMatchObject({
      name: "BackendAccessTokenError",
      kind: "signed_out",
      message: "signed_out: no Corvanta session token",
      accountId,
    });
    expect(backend.received).toHaveLength(0);
  });

  it("warns at most once a second", async () => {
    status = "signed-out";
    await miss("/api/accounts/a/access-token");
    await miss("/api/accounts/b/access-token");
    vi.advanceTimersByTime(1_000);
    await miss("/api/accounts/c/access-token");
    expect(lines).toEqual([
      "[auth-selfheal] no-token miss; authStatus=signed-out (path=/api/accounts/a/access-token)",
      "[auth-selfheal] no-token miss; authStatus=signed-out (path=/api/accounts/c/access-token)",
    ]);
  });

  it("re-checks a signed-in session once, four seconds later", async () => {
    status = "signed-in";
    await miss("/api/accounts/a/access-token");
    await miss("/api/accounts/b/access-token");
    vi.advanceTimersByTime(3_999);
    expect(hydrations).toEqual([]);
    vi.advanceTimersByTime(1);
    await vi.waitFor(() => expect(hydrations).toEqual([{ force: true }]));
    expect(lines).toEqual([
      "[auth-selfheal] no-token miss; authStatus=signed-in (path=/api/accounts/a/access-token)",
      "[auth-selfheal] scheduling forced hydrate in 4s",
      "[auth-selfheal] timer fired; status=signed-in — calling hydrate({force:true})",
    ]);
  });

  it("skips the re-check when the user signed out meanwhile", async () => {
    status = "signed-in";
    await miss("/api/accounts/a/access-token");
    status = "signed-out";
    vi.advanceTimersByTime(4_000);
    expect(hydrations).toEqual([]);
    expect(lines.at(-1)).toBe("[auth-selfheal] timer fired; status=signed-out — SKIP (not signed-in)");
    // A later miss may schedule again.
    status = "signed-in";
    await miss("/api/accounts/a/access-token");
    expect(lines.at(-1)).toBe("[auth-selfheal] scheduling forced hydrate in 4s");
    // Let the pending re-check run, so it does not outlive the test.
    vi.advanceTimersByTime(4_000);
  });
});
