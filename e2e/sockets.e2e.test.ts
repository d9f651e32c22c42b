import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { startSocatEcho, type Peer } from "../desktop-shared/src/testing/loopbackPeers";

import { hostBridgeModulePath } from "./support/app";
import { startAppSession } from "./support/session";

const session = startAppSession();
let echo: Peer;

beforeAll(async () => {
  echo = await startSocatEcho();
});

afterAll(async () => {
  await echo?.stop();
});

describe("the socket bridge in the application", () => {
  it("streams bytes to a loopback peer and back over the connection's channel, in order", async () => {
    const received = await session.app.page.evaluate(`(async () => {
      const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
      const chunks = [];
      let closed = false;
      const channel = new bridge.Channel((event) => {
        if (event.event === "data") chunks.push(atob(event.data));
        if (event.event === "close") closed = true;
      });
      await bridge.invoke("tcp_connect", { id: "e2e", host: "127.0.0.1", port: ${echo.port}, useTls: false, onEvent: channel });
      const lines = Array.from({ length: 200 }, (_, i) => "line " + i + "\\r\\n").join("");
      await bridge.invoke("tcp_write", { id: "e2e", data: btoa(lines) });
      const deadline = Date.now() + 10000;
      while (chunks.join("").length < lines.length && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
      await bridge.invoke("tcp_close", { id: "e2e" });
      channel.close();
      return { same: chunks.join("") === lines, length: chunks.join("").length, closed };
    })()`);
    expect(received).toMatchObject({ same: true });
  });

  it("carries a stream of several MiB whole and in order, in messages of at most 16 KiB", async () => {
    const received = await session.app.page.evaluate(`(async () => {
      const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
      const size = 4 * 1024 * 1024;
      let sent = "";
      for (let i = 0; i < size; i++) sent += String.fromCharCode((i * 7 + (i >> 11)) & 0xff);
      const chunks = [];
      const channel = new bridge.Channel((event) => {
        if (event.event === "data") chunks.push(atob(event.data));
      });
      await bridge.invoke("tcp_connect", { id: "e2e-stream", host: "127.0.0.1", port: ${echo.port}, useTls: false, onEvent: channel });
      for (let at = 0; at < size; at += 65536) {
        await bridge.invoke("tcp_write", { id: "e2e-stream", data: btoa(sent.slice(at, at + 65536)) });
      }
      const deadline = Date.now() + 60000;
      let length = 0;
      while (length < size && Date.now() < deadline) {
        await new Promise((r) => setTimeout(r, 20));
        length = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
      }
      await bridge.invoke("tcp_close", { id: "e2e-stream" });
      channel.close();
      return { same: chunks.join("") === sent, length, largest: Math.max(...chunks.map((chunk) => chunk.length)) };
    })()`);
    expect(received).toMatchObject({ same: true, length: 4 * 1024 * 1024 });
    expect((received as { largest: number }).largest).toBeLessThanOrEqual(16384);
  }, 90_000);
});
