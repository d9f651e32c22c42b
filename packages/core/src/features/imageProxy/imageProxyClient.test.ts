import { describe, expect, it, vi } from "vitest";

import { createImageProxyClient } from "./imageProxyClient";

type Answer = Response | Error;

function client(answer: () => Answer, token: string | null = "tok") {
  const fetchImpl = vi.fn<typeof fetch>(() => {
    const value = answer();
    return value instanceof Error ? Promise.reject(value) : Promise.resolve(value);
  });
  const proxy = createImageProxyClient({
    baseUrl: "https://api.test/",
    getSessionToken: () => Promise.resolve(token),
    fetchImpl,
  });
  return { proxy, fetchImpl };
}

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

describe("signUrls", () => {
  it("posts every URL once with the session token and keeps only string pairs", async () => {
    const { proxy, fetchImpl } = client(() =>
      json({
        signed: { "https://a/x.png": "https://api.test/api/img-proxy/1", "https://a/y.png": 7 },
        expiresAt: 99,
      }),
    );
    expect(await proxy.signUrls(["https://a/x.png", "https://a/y.png"])).toEqual({
      signed: { "https://a/x.png": "https://api.test/api/img-proxy/1" },
      expiresAt: 99,
    });
    const [url, init] = fetchImpl.mock.calls[0] ?? [];
    expect(url).toBe("https://api.test/api/img-proxy/sign");
    expect(init?.method).toBe("POST");
    expect(init?.headers).toEqual({ Authorization: "Bearer tok", "Content-Type": "application/json" });
    expect(JSON.parse(String(init?.body))).toEqual({ urls: ["https://a/x.png", "https://a/y.png"] });
  });

  it("answers an empty list without a request", async () => {
    const { proxy, fetchImpl } = client(() => json({}));
    expect(await proxy.signUrls([])).toEqual({ signed: {}, expiresAt: 0 });
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it.each<[string, () => Answer, string | null]>([
    ["no session token", () => json({ signed: {}, expiresAt: 1 }), null],
    ["a transport error", () => new TypeError("offline"), "tok"],
    ["a non-2xx status", () => json({ signed: {}, expiresAt: 1 }, 503), "tok"],
    ["a body that is not an object", () => json([1, 2]), "tok"],
    ["no signed object", () => json({ signed: "x", expiresAt: 1 }), "tok"],
    ["no numeric expiry", () => json({ signed: {}, expiresAt: "soon" }), "tok"],
    ["a body that is not JSON", () => new Response("<html>"), "tok"],
  ])("%s answers null", async (_, answer, token) => {
    expect(await client(answer, token).proxy.signUrls(["https://a/x.png"])).toBeNull();
  });
});
