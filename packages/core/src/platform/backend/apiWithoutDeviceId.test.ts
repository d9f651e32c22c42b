import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { FakeBackend } from "../../testing/fakeBackend";

import { api } from "./api";
import { checkBreaker } from "./breaker";

// No device-id provider is registered in this file: start-up has not got that far.
const NOT_REGISTERED =
  "[deviceId] provider not registered — bootstrap must call registerDeviceIdProvider before any API call";
let backend: FakeBackend;

beforeAll(async () => {
  backend = await new FakeBackend().start();
});

afterAll(async () => {
  await backend.stop();
});

beforeEach(() => {
  backend.received.length = 0;
});

describe("a request before the device id exists", () => {
  it("is refused locally, and the refusals never open the breaker", async () => {
    for (let i = 0; i < 12; i++) {
      expect(await api({ method: "GET", path: "/api/vault", base: backend.base })).toEqual({
        ok: false,
        status: 0,
        body: null,
        error: NOT_REGISTERED,
      });
    }
    expect(backend.received).toHaveLength(0);
    expect(checkBreaker("GET:/api/vault").allowed).toBe(true);
  });

  it("goes out without the header when the request allows it, with a warning", async () => {
    const lines: string[] = [];
    setLogSink((level, _namespace, message) => void lines.push(`${level} ${message}`));
    try {
      const result = await api({
        method: "POST",
        path: "/api/auth/signin",
        base: backend.base,
        body: {},
        allowMissingDeviceId: true,
      });
      expect(result).toMatchObject({ ok: true, status: 200 });
    } finally {
      resetLogSink();
    }
    expect(backend.received[0]?.headers).not.toHaveProperty("x-corvanta-device-id");
    expect(backend.received[0]?.headers).toHaveProperty("x-corvanta-platform", "web");
    expect(lines).toEqual([`warn [api] proceeding without device-id header: ${NOT_REGISTERED}`]);
  });
});
