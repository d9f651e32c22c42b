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
});
