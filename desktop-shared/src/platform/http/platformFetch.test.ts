import { createHash } from "node:crypto";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell";

import { platformFetch } from "./platformFetch";

/** Position i of a streamed body holds (i * 31 + 7) % 251. */
function pattern(size: number): Buffer {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + 7) % 251;
  return bytes;
}

const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

let host: HostHarness;
let server: Server;
let base: string;
/** Paths whose connection the client closed before the answer ended. */
const closedEarly: string[] = [];

function route(request: IncomingMessage, response: ServerResponse): void {
  const url = new URL(request.url ?? "/", base);
  const chunks: Buffer[] = [];
  request.on("data", (chunk: Buffer) => chunks.push(chunk));
  response.on("close", () => {
    if (!response.writableFinished) closedEarly.push(url.pathname);
  });
  request.on("end", () => {
    if (url.pathname === "/echo") {
      response.setHeader("set-cookie", "session=secret; Path=/");
      response.setHeader("x-reply", "one");
      response.end(
        JSON.stringify({
          method: request.method,
          headers: request.rawHeaders,
          body: Buffer.concat(chunks).toString("base64"),
        }),
      );
    } else if (url.pathname === "/bytes") {
      const body = pattern(Number(url.searchParams.get("n")));
      response.setHeader("content-length", body.length);
      // In pieces, so the client sees a stream rather than one write.
      let at = 0;
      const next = () => {
        if (at >= body.length) return void response.end();
        const piece = body.subarray(at, (at += 64 * 1024));
        if (response.write(piece)) setImmediate(next);
        else response.once("drain", next);
      };
      next();
    } else if (url.pathname === "/endless") {
      const piece = pattern(64 * 1024);
      const next = () => {
        if (response.destroyed) return;
        if (response.write(piece)) setImmediate(next);
        else response.once("drain", next);
      };
      next();
    } else if (url.pathname === "/redirect") {
      response.writeHead(302, { location: "/echo?after" }).end();
    } else if (url.pathname === "/status") {
      const status = Number(url.searchParams.get("code"));
      response.writeHead(status, "Custom Reason");
      response.end(status === 204 ? undefined : `status ${status}`);
    } else if (url.pathname !== "/stall") {
      response.writeHead(404).end();
    }
  });
}

beforeAll(async () => {
  host = new HostHarness();
  installHostTransport(host);
  server = createServer(route);
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  await host.close();
});

function bodyOf(response: Response): ReadableStream<Uint8Array> {
  if (!response.body) throw new Error("the response has no body");
  return response.body;
}

async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; i < 200 && !condition(); i++) await new Promise((done) => setTimeout(done, 10));
  expect(condition()).toBe(true);
}

describe("the platform fetch through the real host", () => {
  it("streams a large body byte-exact, in pieces", async () => {
    const size = 3 * 1024 * 1024 + 5;
    const response = await platformFetch(`${base}/bytes?n=${size}`);
    expect(response.status).toBe(200);
    expect(response.headers.get("content-length")).toBe(String(size));
    const reader = bodyOf(response).getReader();
    const pieces: Uint8Array[] = [];
    for (let read = await reader.read(); !read.done; read = await reader.read()) pieces.push(read.value);
    expect(pieces.length).toBeGreaterThan(1);
    expect(sha256(Buffer.concat(pieces))).toBe(sha256(pattern(size)));
  });

  it("sends the method, the caller's headers and the body bytes", async () => {
    const body = new Uint8Array([0, 255, 10, 13, 128]);
    const response = await platformFetch(new URL(`${base}/echo`), {
      method: "post",
      headers: [
        ["X-Custom", "a"],
        ["Authorization", "Bearer t"],
      ],
      body,
    });
    const echo = (await response.json()) as { method: string; headers: string[]; body: string };
    expect(echo.method).toBe("POST");
    // Names arrive lower-cased, as the page's Headers holds them.
    expect(echo.headers).toEqual(expect.arrayContaining(["x-custom", "a", "authorization", "Bearer t"]));
    expect(Buffer.from(echo.body, "base64")).toEqual(Buffer.from(body));
  });

  it("gives a text body its implied content type unless the caller set one", async () => {
    const implied = (await (await platformFetch(`${base}/echo`, { method: "POST", body: "hé" })).json()) as {
      headers: string[];
      body: string;
    };
    expect(implied.headers).toEqual(expect.arrayContaining(["content-type", "text/plain;charset=UTF-8"]));
    expect(Buffer.from(implied.body, "base64").toString("utf8")).toBe("hé");
    const own = (await (
      await platformFetch(`${base}/echo`, {
        method: "PUT",
        headers: { "content-type": "application/json" },
        body: "{}",
      })
    ).json()) as { headers: string[] };
    expect(own.headers).toEqual(expect.arrayContaining(["content-type", "application/json"]));
  });

  it("answers the response head: status, reason, headers, final URL", async () => {
    const redirected = await platformFetch(`${base}/redirect`);
    expect(redirected.url).toBe(`${base}/echo?after`);
    expect(redirected.redirected).toBe(true);
    expect(redirected.headers.get("x-reply")).toBe("one");

    const missing = await platformFetch(`${base}/status?code=404`);
    expect([missing.status, missing.statusText, missing.ok]).toEqual([404, "Custom Reason", false]);
    expect(await missing.text()).toBe("status 404");

    const empty = await platformFetch(`${base}/status?code=204`);
    expect(empty.status).toBe(204);
    expect(empty.body).toBeNull();
  });

  it("never sends back a cookie the server set", async () => {
    await (await platformFetch(`${base}/echo`)).text();
    const echo = (await (await platformFetch(`${base}/echo`)).json()) as { headers: string[] };
    expect(echo.headers.map((name) => name.toLowerCase())).not.toContain("cookie");
  });

  it.each([
    ["file:///etc/passwd", "URL scheme not allowed: file (only http and https)"],
    ["ftp://127.0.0.1/x", "URL scheme not allowed: ftp (only http and https)"],
    ["http://127.0.0.1:1/", "connection refused (code 1)"],
  ])("rejects %s with a TypeError carrying the host's reason", async (url, reason) => {
    const failure = platformFetch(url);
    await expect(failure).rejects.toBeInstanceOf(TypeError);
    await expect(failure).rejects.toThrow(reason);
  });

  it("rejects a header value with a line break", async () => {
    // Headers refuses it already; a hand-built list still reaches the host's check.
    await expect(platformFetch(`${base}/echo`, { headers: { "x-a": "v\r\nx-b: 1" } })).rejects.toThrow();
  });
});

describe("aborting", () => {
  it("rejects with the signal's reason and ends the request on the host", async () => {
    const controller = new AbortController();
    const pending = platformFetch(`${base}/stall`, { signal: controller.signal });
    await new Promise((done) => setTimeout(done, 200));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    await until(() => closedEarly.includes("/stall"));
  });

  it("errors a body being read and closes the server's connection", async () => {
    const controller = new AbortController();
    const response = await platformFetch(`${base}/endless`, { signal: controller.signal });
    const reader = bodyOf(response).getReader();
    expect((await reader.read()).done).toBe(false);
    controller.abort();
    await expect(reader.read()).rejects.toMatchObject({ name: "AbortError" });
    await until(() => closedEarly.filter((path) => path === "/endless").length === 1);
  });

  it("is honoured before anything is sent", async () => {
    const signal = AbortSignal.abort();
    await expect(platformFetch(`${base}/echo`, { signal })).rejects.toMatchObject({ name: "AbortError" });
  });

  it("cancelling the body stream ends the transfer", async () => {
    const response = await platformFetch(`${base}/endless`);
    const reader = bodyOf(response).getReader();
    await reader.read();
    await reader.cancel();
    await until(() => closedEarly.filter((path) => path === "/endless").length === 2);
  });
});
