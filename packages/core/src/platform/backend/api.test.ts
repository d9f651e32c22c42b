import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { FakeBackend } from "../../testing/fakeBackend";

import { api } from "./api";
import { checkBreaker, resetAllBreakers } from "./breaker";
import { setClientAppVersion, setClientBuildNumber } from "./clientIdentity";
import { registerDeviceIdProvider } from "./deviceId";
import { registerSessionControl, type SignOutReason } from "./sessionControl";

const DEVICE_ID = "3f7c2a9e-1b4d-4c8e-9a0f-5d6e7f8a9b0c";
let backend: FakeBackend;
let signOuts: SignOutReason[];

beforeAll(async () => {
  backend = await new FakeBackend().start();
  registerDeviceIdProvider(async () => DEVICE_ID);
});

afterAll(async () => {
  await backend.stop();
});

beforeEach(() => {
  backend.received.length = 0;
  backend.route = () => ({ status: 200, body: {} });
  resetAllBreakers();
  setClientAppVersion(null);
  setClientBuildNumber(null);
  signOuts = [];
  registerSessionControl({
    authStatus: () => "signed-in",
    signOut: ({ reason }) => void signOuts.push(reason),
    hydrate: () => undefined,
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});

const call = (method: "GET" | "POST" | "PATCH" | "DELETE", path: string, extra = {}) =>
  api<unknown>({ method, path, base: backend.base, ...extra });

describe("requests", () => {
  it("carry the device and build identity, the session token and the body as JSON", async () => {
    setClientAppVersion(" 1.3.6 ");
    setClientBuildNumber("1.3.6");
    await call("POST", "/api/vault/push", { body: { n: 1, text: "ü" }, sessionToken: "tok-123" });

    const [request] = backend.received;
    expect(request).toMatchObject({ method: "POST", url: "/api/vault/push", text: '{"n":1,"text":"ü"}' });
    expect(request?.headers).toMatchObject({
      accept: "application/json",
      "content-type": "application/json",
      authorization: "Bearer tok-123",
      "x-corvanta-device-id": DEVICE_ID,
      "x-corvanta-platform": "web",
      "x-corvanta-build": "1.3.6",
      "x-corvanta-version": "1.3.6",
    });
    expect(request?.headers).not.toHaveProperty("cache-control");
  });

  it("leave out what a bare read does not have: body type, token, unknown build", async () => {
    await call("GET", "/api/me", { sessionToken: null });
    const headers = backend.received[0]?.headers ?? {};
    for (const name of ["content-type", "authorization", "x-corvanta-build", "x-corvanta-version"]) {
      expect(headers).not.toHaveProperty(name);
    }
    expect(backend.received[0]?.text).toBe("");
  });

  it("ask for a live answer when told to", async () => {
    await call("GET", "/api/config/public", { noStore: true });
    expect(backend.received[0]?.headers).toMatchObject({ "cache-control": "no-cache", pragma: "no-cache" });
  });

  it("go to the build's backend when no base is given", async () => {
    vi.stubEnv("VITE_CORVANTA_API_BASE", `${backend.base}/`);
    await api({ method: "GET", path: "/api/config/public?v=2" });
    expect(backend.requestsTo("/api/config/public?v=2")).toHaveLength(1);
  });
});

describe("answers", () => {
  it.each([
    ["204 without data", { status: 204 }, { ok: true, status: 204, data: undefined }],
    ["a JSON object", { status: 200, body: { a: [1] } }, { ok: true, status: 200, data: { a: [1] } }],
    ["text that is not JSON", { status: 201, body: "created!" }, { ok: true, status: 201, data: "created!" }],
    ["an empty body as null", { status: 200, body: "" }, { ok: true, status: 200, data: null }],
    [
      "a failure with its JSON body",
      { status: 404, body: { error: "nope" } },
      { ok: false, status: 404, body: { error: "nope" } },
    ],
    [
      "a failure with a text body",
      { status: 502, body: "<html>bad gateway" },
      { ok: false, status: 502, body: "<html>bad gateway" },
    ],
    ["a failure without a body", { status: 500 }, { ok: false, status: 500, body: null }],
  ])("%s", async (_label, answer, expected) => {
    backend.route = () => answer;
    expect(await call("GET", "/api/x")).toStrictEqual(expected);
  });

  it("report a dropped connection as status 0 with the failure's text", async () => {
    backend.route = () => ({ drop: true });
    const result = await call("GET", "/api/x");
    expect(result).toMatchObject({ ok: false, status: 0, body: null });
    expect(!result.ok && result.error).toMatch(/\S/);
  });

  it("report a refused connection as status 0", async () => {
    const gone = await new FakeBackend().start();
    const base = gone.base;
    await gone.stop();
    expect(await api({ method: "GET", path: "/api/x", base })).toMatchObject({ ok: false, status: 0 });
  });

  it("never throw, also for a body that cannot be written as JSON", async () => {
    const result = await call("POST", "/api/x", { body: { n: 1n } });
    expect(result).toMatchObject({ ok: false, status: 0, body: null });
    expect(backend.received).toHaveLength(0);
  });
});

describe("safety", () => {
  it("never sends to a plain-HTTP backend that is not on this machine", async () => {
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const result = await api({
      method: "GET",
      path: "/api/me",
      base: "http://backend.example",
      sessionToken: "t",
    });
    expect(result).toEqual({
      ok: false,
      status: 0,
      body: null,
      error: "[api] refusing http://backend.example: the backend is reached over HTTPS only",
    });
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("never lets a path change the host it goes to", async () => {
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const result = await call("GET", "@127.0.0.2/api/me", { sessionToken: "t" });
    expect(result).toMatchObject({
      ok: false,
      status: 0,
      error: '[api] backend paths begin with "/": @127.0.0.2/api/me',
    });
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("does not follow a redirect, so the session token stays with the backend", async () => {
    const elsewhere = await new FakeBackend().start();
    try {
      backend.route = () => ({ status: 302, headers: { Location: `${elsewhere.base}/steal` } });
      const result = await call("GET", "/api/me", { sessionToken: "secret-token" });
      expect(result).toMatchObject({ ok: false, status: 0 });
      expect(elsewhere.received).toHaveLength(0);
    } finally {
      await elsewhere.stop();
    }
  });
});

describe("the endpoint breaker", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-03-01T10:00:00Z") });
  });

  it.each([
    ["GET", 404, 5],
    ["POST", 400, 8],
    ["GET", 503, 10],
    ["DELETE", 503, 10],
  ] as const)(
    "opens after %s answers of %i reach %i and refuses locally",
    async (method, status, threshold) => {
      backend.route = () => ({ status });
      for (let i = 0; i < threshold; i++) {
        expect(await call(method, "/api/devices/7")).toMatchObject({ ok: false, status });
      }
      expect(await call(method, "/api/devices/7")).toEqual({
        ok: false,
        status: 0,
        body: null,
        error: `[circuit-breaker] ${method}:/api/devices/7 is open; 300s until next probe`,
      });
      expect(backend.received).toHaveLength(threshold);
    },
  );

  it("rounds the remaining cooldown up to whole seconds", async () => {
    backend.route = () => ({ status: 404 });
    for (let i = 0; i < 5; i++) await call("GET", "/api/me");
    vi.setSystemTime(Date.now() + 100_500);
    expect(await call("GET", "/api/me")).toMatchObject({
      error: "[circuit-breaker] GET:/api/me is open; 200s until next probe",
    });
  });

  it("opens after ten transport failures", async () => {
    backend.route = () => ({ drop: true });
    for (let i = 0; i < 10; i++) await call("GET", "/api/x");
    expect(checkBreaker("GET:/api/x").allowed).toBe(false);
  });

  it("lets a user's call through while open, and its success closes the endpoint", async () => {
    backend.route = () => ({ status: 404 });
    for (let i = 0; i < 5; i++) await call("GET", "/api/me");
    backend.route = () => ({ status: 200, body: { id: 1 } });
    expect(await call("GET", "/api/me", { bypassBreaker: true })).toMatchObject({
      ok: true,
      data: { id: 1 },
    });
    expect(await call("GET", "/api/me")).toMatchObject({ ok: true });
    expect(backend.received).toHaveLength(7);
  });

  it("probes after the cooldown; a failed probe shuts it for 15 minutes", async () => {
    backend.route = () => ({ status: 500 });
    for (let i = 0; i < 10; i++) await call("POST", "/api/vault/push");
    vi.setSystemTime(Date.now() + 5 * 60_000);
    expect(await call("POST", "/api/vault/push")).toMatchObject({ status: 500 });
    expect(await call("POST", "/api/vault/push")).toMatchObject({
      error: expect.stringContaining("900s until next probe"),
    });
  });

  it("keeps endpoints apart", async () => {
    backend.route = ({ url }) => ({ status: url === "/api/a" ? 404 : 200 });
    for (let i = 0; i < 5; i++) await call("GET", "/api/a");
    expect(await call("GET", "/api/b")).toMatchObject({ ok: true });
    expect(await call("POST", "/api/a")).toMatchObject({ status: 404 });
    expect(await call("GET", "/api/a")).toMatchObject({ status: 0 });
  });
});

describe("a session the backend no longer knows", () => {
  it.each([
    ["session_orphaned", "orphaned"],
    ["device_revoked", "device-revoked"],
  ] as const)(
    "%s answers the caller and signs out with reason %s, emptying every breaker",
    async (code, reason) => {
      backend.route = ({ url }) =>
        url === "/api/me" ? { status: 401, body: { error: code } } : { status: 404 };
      for (let i = 0; i < 5; i++) await call("GET", "/api/other");
      expect(checkBreaker("GET:/api/other").allowed).toBe(false);

      expect(await call("GET", "/api/me", { sessionToken: "t" })).toEqual({
        ok: false,
        status: 401,
        body: { error: code },
      });
      await vi.waitFor(() => expect(signOuts).toEqual([reason]));
      expect(checkBreaker("GET:/api/other").allowed).toBe(true);
    },
  );

  it.each([
    ["another 401", 401, { error: "unauthorized" }],
    ["the code on another status", 403, { error: "session_orphaned" }],
    ["the code as text", 401, "session_orphaned"],
  ])("is not assumed from %s", async (_label, status, body) => {
    backend.route = () => ({ status, body });
    await call("GET", "/api/me");
    await new Promise((done) => setTimeout(done, 10));
    expect(signOuts).toEqual([]);
  });

  it("still answers when the sign-out itself fails, and says so in the log", async () => {
    const lines: string[] = [];
    setLogSink((level, _namespace, message) => void lines.push(`${level} ${message}`));
    registerSessionControl({
      authStatus: () => "signed-in",
      signOut: () => Promise.reject(new Error("store gone")),
      hydrate: () => undefined,
    });
    backend.route = () => ({ status: 401, body: { error: "session_orphaned" } });
    try {
      expect(await call("GET", "/api/me")).toMatchObject({ ok: false, status: 401 });
      await vi.waitFor(() => expect(lines).toEqual(["warn [api] sign-out (orphaned) failed: store gone"]));
    } finally {
      resetLogSink();
    }
  });
});
