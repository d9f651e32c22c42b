import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import { connect, type AddressInfo, type Socket } from "node:net";

import puppeteer, { type Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { hostBridgeModulePath, requestWindowClose } from "./support/app";
import { readRuntimeLog, waitForRuntimeLog } from "./support/runtimeLog";
import { startAppSession } from "./support/session";

const session = startAppSession();
let server: Server;
let origin: string;
const streamRequests: IncomingHttpHeaders[] = [];
const served: string[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    served.push(request.url ?? "");
    switch (request.url?.split("?")[0]) {
      case "/events":
        streamRequests.push(request.headers);
        response.writeHead(200, { "content-type": "text/event-stream" });
        response.write('event: mail\ndata: {"accountId":"a1"}\n\n');
        response.write(": keep-alive\n");
        setTimeout(() => response.end("data: last\n\n"), 100);
        return;
      case "/unauthorized":
        response.writeHead(401).end();
        return;
      case "/authorize-oob":
        response
          .writeHead(302, { location: "urn:ietf:wg:oauth:2.0:oob?code=e2e-c0de&state=e2e-st4te" })
          .end();
        return;
      case "/authorize-web":
        response.writeHead(302, { location: "/callback/done?code=web-c0de&state=web-st4te" }).end();
        return;
      default:
        response
          .writeHead(200, { "content-type": "text/html" })
          .end("<title>provider</title><p>Sign in here</p>");
    }
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server?.closeAllConnections();
  await new Promise((done) => server?.close(done));
});

/**
 * Page script: records the named host events into `window.__events` (each
 * listened to once per page) and then runs `body` with `bridge` in scope.
 */
function withRecording(events: string[], body: string): string {
  return `(async () => {
    const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
    window.__events = window.__events ?? [];
    window.__listening = window.__listening ?? new Set();
    for (const name of ${JSON.stringify(events)}) {
      if (window.__listening.has(name)) continue;
      window.__listening.add(name);
      bridge.listen(name, (payload) => window.__events.push({ name, payload }));
    }
    ${body}
  })()`;
}

/** Page script: records the named host events and calls a command, settling as {ok} or {err}. */
function recordAndInvoke(events: string[], command: string, args: unknown): string {
  return withRecording(
    events,
    `try {
      return { ok: await bridge.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) };
    } catch (error) {
      return { err: String(error) };
    }`,
  );
}

interface Recorded {
  name: string;
  payload: unknown;
}

async function recorded(): Promise<Recorded[]> {
  return (await session.app.page.evaluate("window.__events ?? []")) as Recorded[];
}

async function waitForEvent(name: string, timeoutMs = 15_000): Promise<Recorded[]> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const events = await recorded();
    if (events.some((event) => event.name === name)) return events;
    if (Date.now() > deadline)
      throw new Error(
        `no ${name} event; got ${JSON.stringify(events)}\n${readRuntimeLog(session.dataRoot)}\n${session.app.log()}`,
      );
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** The application's page that `matches`, waiting for it to appear. */
async function findPage(matches: (page: Page) => boolean, timeoutMs = 15_000): Promise<Page> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const page = (await session.app.browser.pages()).find(matches);
    if (page) return page;
    if (Date.now() > deadline) throw new Error("the page did not appear");
    await new Promise((done) => setTimeout(done, 100));
  }
}

async function resetEvents(): Promise<void> {
  await session.app.page.evaluate("window.__events = []");
}

describe("event streams in the application", () => {
  it("delivers a stream's frames and its close to the page, with the bearer sent", async () => {
    await resetEvents();
    const answer = await session.app.page.evaluate(
      recordAndInvoke(["sse-event", "sse-close"], "sse_connect", {
        connectionId: "e2e-stream",
        url: `${origin}/events`,
        authToken: "e2e-token",
        extraHeaders: { "X-Corvanta-Device-Id": "device-1" },
      }),
    );
    expect(answer).toEqual({ ok: null });
    const events = await waitForEvent("sse-close");
    expect(events.filter((event) => event.name === "sse-event").map((event) => event.payload)).toEqual([
      { id: "e2e-stream", type: "mail", data: '{"accountId":"a1"}' },
      { id: "e2e-stream", type: "ping", data: "" },
      { id: "e2e-stream", type: "", data: "last" },
    ]);
    const close = events.find((event) => event.name === "sse-close")?.payload as Record<string, unknown>;
    expect(close.statusCode).toBe(200);
    expect(close.reason).toMatch(/^eof \(after \d+\.\ds, 2 frames, \d+ bytes, HTTP\/1\.1\)$/);
    expect(streamRequests.at(-1)).toMatchObject({
      authorization: "Bearer e2e-token",
      accept: "text/event-stream",
      "x-corvanta-device-id": "device-1",
    });
  });

  it("reports a refused stream with its status", async () => {
    await resetEvents();
    await session.app.page.evaluate(
      recordAndInvoke(["sse-close"], "sse_connect", {
        connectionId: "e2e-refused",
        url: `${origin}/unauthorized`,
        authToken: "",
        extraHeaders: {},
      }),
    );
    const events = await waitForEvent("sse-close");
    expect(events.find((event) => event.name === "sse-close")?.payload).toEqual({
      id: "e2e-refused",
      statusCode: 401,
      reason: "http-401",
    });
  });
});

describe("the loopback redirect listener in the application", () => {
  it("answers the browser's redirect after an empty pre-connect and hands its address to the page", async () => {
    await resetEvents();
    const answer = (await session.app.page.evaluate(
      recordAndInvoke(["oauth-callback-result"], "oauth_loopback_listen", {}),
    )) as { ok: number };
    const port = answer.ok;
    expect(port).toBeGreaterThan(0);
    const spare: Socket = connect(port, "127.0.0.1");
    await new Promise((done) => spare.once("connect", done));
    const response = await fetch(`http://127.0.0.1:${port}/login-success?code=loop-code&state=loop-state`);
    expect(response.status).toBe(200);
    expect(await response.text()).toContain("<h1>Signed in</h1>");
    spare.destroy();
    const events = await waitForEvent("oauth-callback-result");
    expect(events.map((event) => event.payload)).toEqual([
      { url: `http://127.0.0.1:${port}/login-success?code=loop-code&state=loop-state` },
    ]);
  });
});

describe("the captcha window in the application", () => {
  it("opens no address outside the verification origin", async () => {
    const answer = (await session.app.page.evaluate(
      recordAndInvoke([], "proton_open_captcha", { verifyUrl: `${origin}/login?token=t` }),
    )) as { err?: string };
    expect(answer.err).toMatch(
      /^invalid verify_url: only https addresses of https:\/\/verify\.proton\.me are opened$/,
    );
  });
});

describe("the sign-in popup in the application", () => {
  it("catches the provider's redirect to the redirect address and never loads it", async () => {
    await resetEvents();
    const answer = await session.app.page.evaluate(
      recordAndInvoke(["oauth-callback-result", "oauth-popup-cancelled"], "oauth_open_in_webview", {
        authUrl: `${origin}/authorize-web?client_id=c&state=web-st4te`,
        redirectPrefix: `${origin}/callback`,
      }),
    );
    expect(answer).toEqual({ ok: null });
    await waitForEvent("oauth-callback-result");
    await new Promise((done) => setTimeout(done, 500));
    expect(await recorded()).toEqual([
      {
        name: "oauth-callback-result",
        payload: { url: `${origin}/callback/done?code=web-c0de&state=web-st4te` },
      },
    ]);
    expect(served.filter((path) => path.startsWith("/callback"))).toEqual([]);
    const log = readRuntimeLog(session.dataRoot);
    expect(log).toContain(
      "[native:oauth-popup] redirect matched: scheme=http host=127.0.0.1 path=/callback/done",
    );
    expect(log).not.toContain("web-c0de");
    expect(log).not.toContain("web-st4te");
  });

  it("gives the provider's page no bridge, and closing the window by hand cancels the sign-in", async () => {
    await resetEvents();
    await session.app.page.evaluate(
      recordAndInvoke(["oauth-callback-result", "oauth-popup-cancelled"], "oauth_open_in_webview", {
        authUrl: `${origin}/login`,
        redirectPrefix: "urn:ietf:wg:oauth:2.0:oob",
      }),
    );
    const popup = await findPage((candidate) => candidate.url() === `${origin}/login`);
    expect(await popup.evaluate("typeof qt + '/' + typeof corvantaHost")).toBe("undefined/undefined");
    await requestWindowClose(session.display.name, "Sign in");
    await waitForEvent("oauth-popup-cancelled");
    await new Promise((done) => setTimeout(done, 300));
    expect((await recorded()).map((event) => event.name)).toEqual(["oauth-popup-cancelled"]);
  });

  // A debugger attached to the popup stops redirects to other schemes in the
  // engine, so the test lets go of the application while the sign-in runs.
  it("catches a server redirect to the out-of-band address, with no debugger attached", async () => {
    await resetEvents();
    const endpoint = session.app.browser.wsEndpoint();
    const args = {
      authUrl: `${origin}/authorize-oob?client_id=c`,
      redirectPrefix: "urn:ietf:wg:oauth:2.0:oob",
    };
    await session.app.page.evaluate(
      withRecording(
        ["oauth-callback-result", "oauth-popup-cancelled"],
        `setTimeout(() => bridge.invoke("oauth_open_in_webview", ${JSON.stringify(args)}), 1000);`,
      ),
    );
    await session.app.browser.disconnect();
    await waitForRuntimeLog(session.dataRoot, "redirect matched: scheme=urn");
    await new Promise((done) => setTimeout(done, 500));
    const browser = await puppeteer.connect({ browserWSEndpoint: endpoint, defaultViewport: null });
    session.app.browser = browser;
    session.app.page = await findPage((candidate) => candidate.url().endsWith("/index.html"));
    expect(await recorded()).toEqual([
      {
        name: "oauth-callback-result",
        payload: { url: "urn:ietf:wg:oauth:2.0:oob?code=e2e-c0de&state=e2e-st4te" },
      },
    ]);
    expect(readRuntimeLog(session.dataRoot)).not.toContain("e2e-c0de");
  });
});
