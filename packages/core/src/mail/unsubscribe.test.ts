import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";

import { afterEach, describe, expect, it, vi } from "vitest";

import { executeOneClickUnsubscribe, parseUnsubscribeHeaders } from "./unsubscribe";

describe("parseUnsubscribeHeaders", () => {
  const ONE_CLICK = "List-Unsubscribe=One-Click";
  it.each([
    ["no header", {}, null],
    ["an empty header", { "list-unsubscribe": " " }, null],
    [
      "one-click with an https entry and the post header",
      { "List-Unsubscribe": "<mailto:l@x.test>, <https://x.test/u?a=1>", "List-Unsubscribe-Post": ONE_CLICK },
      { kind: "one-click", url: "https://x.test/u?a=1" },
    ],
    [
      "header names and the post value in any case, blanks around '='",
      { "LIST-UNSUBSCRIBE": "<https://x.test/u>", "list-unsubscribe-post": "list-unsubscribe = one-click" },
      { kind: "one-click", url: "https://x.test/u" },
    ],
    [
      "an https entry without the post header",
      { "list-unsubscribe": "<https://x.test/u>" },
      { kind: "http", url: "https://x.test/u" },
    ],
    [
      "the post header but only a plain http entry, never posted to",
      { "list-unsubscribe": "<http://x.test/u>", "list-unsubscribe-post": ONE_CLICK },
      { kind: "http", url: "http://x.test/u" },
    ],
    [
      "https before http whatever the order",
      { "list-unsubscribe": "<http://x.test/a>, <https://x.test/b>" },
      { kind: "http", url: "https://x.test/b" },
    ],
    [
      "only a mailto entry",
      { "list-unsubscribe": "<mailto:leave@x.test?subject=unsubscribe>" },
      { kind: "mailto", url: "mailto:leave@x.test?subject=unsubscribe" },
    ],
    ["an entry of an unknown scheme", { "list-unsubscribe": "<javascript:alert(1)>" }, null],
  ])("reads %s", (_case, headers, expected) => {
    expect(parseUnsubscribeHeaders(headers)).toEqual(expected);
  });
});

describe("executeOneClickUnsubscribe", () => {
  let server: Server | null = null;
  afterEach(async () => {
    await new Promise<void>((resolve) => (server ? server.close(() => resolve()) : resolve()));
    server = null;
    vi.restoreAllMocks();
  });

  async function receiver(status: number) {
    const seen: { method?: string; type?: string; body: string; cookie?: string }[] = [];
    server = createServer((request: IncomingMessage, response) => {
      let body = "";
      request.on("data", (chunk: Buffer) => (body += chunk.toString()));
      request.on("end", () => {
        seen.push({
          ...(request.method ? { method: request.method } : {}),
          ...(request.headers["content-type"] ? { type: request.headers["content-type"] } : {}),
          ...(request.headers.cookie ? { cookie: request.headers.cookie } : {}),
          body,
        });
        response.writeHead(status).end();
      });
    });
    await new Promise<void>((resolve) => server?.listen(0, "127.0.0.1", resolve));
    const { port } = server.address() as AddressInfo;
    return { url: `http://127.0.0.1:${port}/unsubscribe`, seen };
  }

  it.each([
    [200, true],
    [202, true],
    [404, false],
    [500, false],
  ])("posts the one-click form and reads %i as %s", async (status, expected) => {
    const { url, seen } = await receiver(status);
    expect(await executeOneClickUnsubscribe(url, fetch)).toBe(expected);
    expect(seen).toEqual([
      { method: "POST", type: "application/x-www-form-urlencoded", body: "List-Unsubscribe=One-Click" },
    ]);
  });

  it("gives false and a console line when the request cannot be made", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await executeOneClickUnsubscribe("http://127.0.0.1:1/none", fetch)).toBe(false);
    expect(warn).toHaveBeenCalledWith("[unsubscribe] one-click POST failed:", expect.anything());
  });
});
