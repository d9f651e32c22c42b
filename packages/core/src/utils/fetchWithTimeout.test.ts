import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { fetchWithTimeout, FetchTimeoutError } from "./fetchWithTimeout";

// A real server on loopback: "/slow" holds its headers back, "/fast" answers at once.
let server: Server;
let base: string;
const held = new Set<() => void>();

beforeAll(async () => {
  server = createServer((request, response) => {
    const answer = () => response.end("ok");
    if (request.url === "/slow") held.add(answer);
    else answer();
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  for (const answer of held) answer();
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
});

describe("fetchWithTimeout", () => {
  it("answers within the deadline", async () => {
    const response = await fetchWithTimeout(`${base}/fast`, { timeoutMs: 2_000 });
    expect(await response.text()).toBe("ok");
  });

  it("fails with a timeout error naming the address when the headers are late", async () => {
    const failure = fetchWithTimeout(`${base}/slow`, { timeoutMs: 100 });
    await expect(failure).rejects.toBeInstanceOf(FetchTimeoutError);
    await expect(failure).rejects.toThrow(`fetch timed out after 100ms: ${base}/slow`);
  });

  it("keeps a caller's earlier abort an ordinary abort", async () => {
    const controller = new AbortController();
    const failure = fetchWithTimeout(`${base}/slow`, { timeoutMs: 5_000, signal: controller.signal });
    setTimeout(() => controller.abort(), 20);
    await expect(failure).rejects.toMatchObject({ name: "AbortError" });
    await expect(failure).rejects.not.toBeInstanceOf(FetchTimeoutError);
  });

  it("aborts at once for a signal that is already aborted", async () => {
    const failure = fetchWithTimeout(`${base}/fast`, { signal: AbortSignal.abort() });
    await expect(failure).rejects.toMatchObject({ name: "AbortError" });
  });

  it("passes other failures through unchanged", async () => {
    const refused = new TypeError("Failed to fetch");
    await expect(
      fetchWithTimeout("http://x.invalid/", { fetchFn: () => Promise.reject(refused) }),
    ).rejects.toBe(refused);
  });
});
